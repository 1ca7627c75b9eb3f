// The saver as a screen-saver daemon's hack: it draws into a window it is
// given (or the root window) and follows that window's size; input, cursor
// and lifetime belong to the daemon, so there is no hint.
#pragma once

#include <QRasterWindow>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "platform/qt/saver_clock.h"
#include "platform/qt/x11_presenter.h"
#include "shell/saver_session.h"
#include "surface/surface.h"

struct xcb_connection_t;

namespace tamaro::qt {

class HackWindow : public QRasterWindow, private SaverFrontEnd {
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
  void ShowCursor(bool) override {}
  void ShowHint(WindowId) override {}
  void CloseHint() override {}
  void EndProgram() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  bool TargetSize(int& width, int& height);
  // A surface of the target's size, in points, with the saver's font,
  // drawing into the presenter's memory where there is one.
  std::unique_ptr<Surface> NewSurface(ShmPresenter* presenter);
  void FollowTarget();
  void Frame();

  xcb_connection_t* connection_;
  std::uint32_t target_;
  bool ok_ = false;
  std::string error_;
  int width_ = 0, height_ = 0;
  std::unique_ptr<ShmPresenter> presenter_;  // outlives the surface that draws into it
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<SaverSession> session_;
  WindowId id_ = -1;
  QTimer frame_timer_, size_timer_;
  SaverClock clock_;
};

}  // namespace tamaro::qt
