// The saver on Qt, on the front-end contract: a saver window on every
// monitor Qt (and on X11 Xinerama) reports, the hint's window, the X11 grab
// that keeps the input, and the one wake. It opens, presents and reports;
// the screens core holds every rule and all the saver's time.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt/paint_presenter.h"
#include "platform/qt/saver_window.h"
#include "platform/x11/seen.h"
#include "shell/saver_log.h"
#include "shell/screens.h"

namespace tamaro::qt {

// The Qt front-end of the saver: every monitor's saver window and the hint.
class QtSaver : public QObject, private FrontEnd {
 public:
  // `test_request`: the test request the saver starts with (the settings
  // dialog's frame caption).
  explicit QtSaver(std::function<std::string()> test_request);
  ~QtSaver() override;

  // Shows the saver on every monitor: its activation.
  void Show();
  Screens& screens() { return screens_; }

 private:
  void OpenWindow(WindowId window, const Monitor& monitor) override;
  void PlaceWindow(WindowId window, const Monitor& monitor) override;
  void CloseWindow(WindowId window) override;
  void ShowWindow(WindowId window) override;
  void FocusWindow(WindowId window) override;
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override;
  TextHook HintText() override;
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) override;
  void CloseHint(WindowId on) override;
  void HideLabels(WindowId window) override;
  void WakeAt(double at) override;
  void LookAtInput(bool ask_display) override;
  void LookAtPower() override;
  void EndProgram() override;

  // Every screen there is, less one that is leaving.
  void ReportMonitors(QScreen* leaving = nullptr);
  void Follow(QScreen* screen);
  static QScreen* ScreenOf(const Monitor& monitor, bool& head);
  // The keys of the monitors that are Xinerama heads: 1 and up.
  static constexpr std::uintptr_t kHeadKey = 1;
  void HoldInput();
  // Whether a window can be seen: DPMS's answer when the core asks, and the
  // visibility notices.
  void ReportSeen(WindowId window);
  bool OnNativeEvent(const void* event);
  SaverWindow* Find(WindowId id) const;

  std::string no_display_;
  xcb_connection_t* x11_ = nullptr;  // Qt's connection to the X server; none off X11
  std::unique_ptr<x11::ShmDisplay> display_;  // before the screens: it outlives every presenter
  std::unique_ptr<ShmWatch> shm_watch_;
  std::map<WindowId, std::unique_ptr<SaverWindow>> windows_;
  Screens screens_;
  QPointer<HintWindow> hint_;
  QTimer wake_;  // the one wake, single-shot
  WindowId keyboard_window_ = -1;  // the saver window the core gave the keyboard
  bool shown_ = false;  // shown once: the saver is active
  bool input_held_ = false;
  saver_log::PresentingLog presenting_;
  QPointer<QWidget> input_holder_;  // the window the grab was taken on
  std::unique_ptr<x11::DpmsWatch> dpms_;
  std::optional<bool> lit_;         // the monitors' power, once DPMS said
  std::map<WindowId, bool> obscured_;
  std::unique_ptr<QAbstractNativeEventFilter> native_filter_;
  bool cursor_visible_ = true;
};

}  // namespace tamaro::qt
