#include "platform/qt/hack_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QExposeEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cstdlib>

#include <xcb/xcb.h>

#include "platform/qt/event_log.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"

namespace tamaro::qt {

HackWindow::HackWindow(xcb_connection_t* connection, std::uint32_t target)
    : connection_(connection), target_(target) {
  if (target_ == 0) target_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  if (!TargetSize(width_, height_)) {
    error_ = "there is no window " + std::to_string(target_) + " on this display";
    return;
  }
  ok_ = true;
  // A child of the target, covering it: the daemon's window stays its own.
  setParent(QWindow::fromWinId(static_cast<WId>(target_)));
  setGeometry(0, 0, width_, height_);
  presenter_ = ShmPresenter::ForWindow(static_cast<std::uint32_t>(winId()), width_, height_);
  surface_ = NewSurface(presenter_.get());
  session_ = std::make_unique<SaverSession>(static_cast<SaverFrontEnd&>(*this));
  session_->on_block_start = [](WindowId, int block) { EventLog::Line(QStringLiteral("block %1").arg(block)); };
  id_ = session_->AddWindow(*surface_);

  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setInterval(1000 / kTicksPerSecond);
  connect(&frame_timer_, &QTimer::timeout, this, &HackWindow::Frame);
  // The daemon may resize its window (the settings app's preview does): the
  // picture follows within a quarter of a second.
  size_timer_.setInterval(250);
  connect(&size_timer_, &QTimer::timeout, this, &HackWindow::FollowTarget);
}

HackWindow::~HackWindow() = default;

bool HackWindow::TargetSize(int& width, int& height) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, target_), &error);
  std::free(error);
  if (!reply) return false;
  width = std::max(1, int(reply->width));
  height = std::max(1, int(reply->height));
  std::free(reply);
  return true;
}

std::unique_ptr<Surface> HackWindow::NewSurface(ShmPresenter* presenter) {
  const double dpi = screen()->logicalDotsPerInch();
  auto surface = presenter ? std::make_unique<Surface>(width_, height_, ScaleUnit::Points, dpi, 1.0, presenter->pixels())
                           : std::make_unique<Surface>(width_, height_, ScaleUnit::Points, dpi);
  surface->SetTextHook(MakeTextHook(SaverFont()));
  return surface;
}

void HackWindow::Start() {
  show();
  frame_timer_.start();
  size_timer_.start();
  session_->Activated();
  EventLog::Line(QStringLiteral("drawing into %1x%2").arg(width_).arg(height_));
}

void HackWindow::FollowTarget() {
  int width = 0, height = 0;
  if (!TargetSize(width, height)) {
    EndProgram();  // the daemon's window is gone: so is the hack
    return;
  }
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  setGeometry(0, 0, width_, height_);
  std::unique_ptr<ShmPresenter> presenter =
      presenter_ ? ShmPresenter::ForWindow(static_cast<std::uint32_t>(winId()), width_, height_) : nullptr;
  std::unique_ptr<Surface> surface = NewSurface(presenter.get());
  session_->ReplaceSurface(id_, *surface);
  surface_ = std::move(surface);
  presenter_ = std::move(presenter);
  EventLog::Line(QStringLiteral("screen %1x%2").arg(width_).arg(height_));
  update();
}

void HackWindow::Frame() {
  if (presenter_ && presenter_->Busy()) return;  // the server may still read the last frame's pixels
  session_->Tick();
  if (presenter_) {
    const ChangedRegion region = surface_->TakeChangedRegion();
    if (!region.empty()) presenter_->Present(region);  // nothing drawn, nothing sent
    return;
  }
  const Rect r = surface_->TakeChanged();
  if (!r.empty()) update(LogicalRect(r, devicePixelRatio()));
}

// With a presenter the picture goes to the window from shared memory, and
// Qt's backing store (a second copy) is never painted.
void HackWindow::exposeEvent(QExposeEvent* event) {
  if (!presenter_) return QRasterWindow::exposeEvent(event);
  if (isExposed()) presenter_->Present(Rect{0, 0, width_, height_});  // exposures are rare: all of it
}

void HackWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  PaintSurface(painter, *surface_, event->rect(), devicePixelRatio());
}

void HackWindow::EndProgram() { QCoreApplication::exit(0); }

double HackWindow::Now() { return clock_.Now(); }

std::uint64_t HackWindow::RandomSeed() { return SaverClock::Seed(); }

}  // namespace tamaro::qt
