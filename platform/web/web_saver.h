// The saver in a browser: one canvas filling the page (or of the size the
// address asks for), on the front-end contract. It presents, shows the
// cursor and the hint, tells the time and reports the page's events; the
// screens core holds every rule.
#pragma once

#include <emscripten/html5.h>

#include <cstdint>
#include <vector>

#include "engine/pacing_clock.h"
#include "platform/web/page.h"
#include "shell/screens.h"

namespace tamaro::web {

class WebSaver : private FrontEnd {
 public:
  explicit WebSaver(const PageRequest& request);
  WebSaver(const WebSaver&) = delete;
  WebSaver& operator=(const WebSaver&) = delete;
  // Shows the saver and wakes with every animation frame of the page.
  void Start();

 private:
  void OpenWindow(WindowId, const Monitor& monitor) override { SizeCanvas(monitor); }
  void PlaceWindow(WindowId, const Monitor& monitor) override { SizeCanvas(monitor); }
  void CloseWindow(WindowId) override {}
  void ShowWindow(WindowId) override {}
  void FocusWindow(WindowId) override {}
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override;
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at) override;
  void CloseHint(WindowId on) override;
  Point Pointer() override { return Point{}; }
  // The page counts time in displayed frames, as the renderer does: the
  // run sees k/60 s while it draws frame k + 1, so that a seed gives the
  // renderer's pictures.
  double Now() override { return static_cast<double>(frames_) / pacing::kFramesPerSecond; }
  std::uint64_t ClockSeed() override;
  void EndProgram() override;

  void SizeCanvas(const Monitor& monitor);
  void ReportMonitor();
  bool Wake(double milliseconds);

  static EM_BOOL OnFrame(double milliseconds, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnMouseMove(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnClick(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
  static void OnHintTimer(void* self);

  PageRequest request_;
  Screens screens_;
  PacingClock pace_;
  std::int64_t frames_ = 0;
  std::uint64_t seeds_taken_ = 0;
  long hint_timer_ = 0;
  double last_wake_ = -1e9;
  bool stopped_ = false;
};

}  // namespace tamaro::web
