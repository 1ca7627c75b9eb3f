// The saver as a screen-saver daemon's hack: it draws into a window it is
// given (or the root window) and follows that window's size by the server's
// notices; input, cursor and lifetime belong to the daemon, so there is no
// hint. A front-end on the contract with one monitor: the daemon's window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QRasterWindow>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/paint_presenter.h"
#include "shell/saver_log.h"
#include "shell/screens.h"

struct xcb_connection_t;

namespace tamaro::qt {

class HackWindow : public QRasterWindow, private FrontEnd, private QAbstractNativeEventFilter {
 public:
  // target: the X window to draw into; 0 for the root window.
  HackWindow(xcb_connection_t* connection, std::uint32_t target);
  ~HackWindow() override;
  // False, with a reason, when the target is no window of this display.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // Shows the picture in the target and starts the run.
  void Start();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;

 private:
  void OpenWindow(WindowId, const Monitor&) override {}
  void PlaceWindow(WindowId, const Monitor& monitor) override;
  void CloseWindow(WindowId) override {}
  void ShowWindow(WindowId) override { show(); }
  void FocusWindow(WindowId) override {}
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override;
  TextHook HintText() override { return nullptr; }
  void ShowCursor(bool) override {}
  void ShowHint(WindowId, const Rect&, const HintPicture&) override {}
  void CloseHint(WindowId) override {}
  void WakeAt(double at) override;
  void EndProgram() override;
  // The target's notices, from Qt's X connection; never consumed.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

  bool TargetSize(int& width, int& height);
  // The daemon's window as the one monitor.
  void Report();

  xcb_connection_t* connection_;
  std::uint32_t target_;
  bool ok_ = false;
  std::string error_;
  int width_ = 0, height_ = 0;
  bool shared_ = false;
  saver_log::PresentingLog presenting_;
  std::string no_display_;
  std::unique_ptr<x11::ShmDisplay> display_;  // before the screens: it outlives every presenter
  std::unique_ptr<ShmWatch> shm_watch_;
  std::unique_ptr<Screens> screens_;
  QTimer wake_;  // the one wake, single-shot
};

}  // namespace tamaro::qt
