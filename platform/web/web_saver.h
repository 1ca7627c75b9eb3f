// The saver in a browser: one canvas filling the page (or of the size the
// address asks for), on the front-end contract. It presents, shows the
// cursor and the hint's picture, keeps the core's one wake on the page's
// animation frames and reports the page's events; the screens core holds
// every rule and all the time.
#pragma once

#include <emscripten/html5.h>

#include <cstdint>
#include <vector>

#include "platform/web/page.h"
#include "platform/web/page_wake.h"
#include "shell/screens.h"
#include "shell/screens_inspector.h"

namespace tamaro::web {

class WebSaver : private FrontEnd {
 public:
  explicit WebSaver(const PageRequest& request);
  WebSaver(const WebSaver&) = delete;
  WebSaver& operator=(const WebSaver&) = delete;
  // Shows the saver.
  void Start();

 private:
  void OpenWindow(WindowId, const Monitor& monitor) override { SizeCanvas(monitor); }
  void PlaceWindow(WindowId, const Monitor& monitor) override { SizeCanvas(monitor); }
  void CloseWindow(WindowId) override {}
  void ShowWindow(WindowId) override {}
  void FocusWindow(WindowId) override {}
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override;
  TextHook HintText() override;
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) override;
  void CloseHint(WindowId on) override;
  void WakeAt(double at) override { wake_.At(at); }
  void EndProgram() override;

  void SizeCanvas(const Monitor& monitor);
  void ReportMonitor();
  double Dpr() const;
  // The address's test request, seed and stop frame; else the page's
  // random seeds.
  static ScreensSettings Settings(const PageRequest& request);

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnMouseMove(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnClick(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);

  PageRequest request_;
  PageWake wake_;
  Point pointer_;            // where the last pointer move went, in device pixels
  bool stop_shown_ = false;  // the title says the run stopped
  bool ended_ = false;       // the saver ended: the dialog page is coming
  std::vector<std::uint8_t> rgba_;
  Screens screens_;  // after the members it asks from its start
  ScreensInspector inspect_{screens_};  // the page's counts and its stop
};

}  // namespace tamaro::web
