#include "platform/qt/hack_window.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <xcb/xcb.h>

#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"

namespace tamaro::qt {

HackWindow::HackWindow(xcb_connection_t* connection, std::uint32_t target)
    : connection_(connection), target_(target) {
  if (target_ == 0) target_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // The daemon may resize its window (the settings app's preview does) or
  // destroy it: its structure notices say so. Asked for before its size is
  // read, so that no change after that look goes unsaid; added to whatever
  // this connection selected on it already.
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, target_), &error);
  std::free(error);
  const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(attributes);
  std::free(xcb_request_check(connection_,
                              xcb_change_window_attributes_checked(connection_, target_, XCB_CW_EVENT_MASK, &mask)));
  if (!TargetSize(width_, height_)) {
    error_ = "there is no window " + std::to_string(target_) + " on this display";
    return;
  }
  ok_ = true;
  // A child of the target, covering it: the daemon's window stays its own.
  setParent(QWindow::fromWinId(static_cast<WId>(target_)));
  setGeometry(0, 0, width_, height_);
  display_ = x11::ShmDisplay::Open(connection_, no_display_);
  if (display_) shm_watch_ = std::make_unique<ShmWatch>(*display_);
  screens_ = std::make_unique<Screens>(static_cast<FrontEnd&>(*this));
  Report();

  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, [this] { screens_->Wake(SteadySeconds()); });
  qApp->installNativeEventFilter(this);
}

HackWindow::~HackWindow() { qApp->removeNativeEventFilter(this); }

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

void HackWindow::Report() {
  const Monitor monitor{1, Rect{0, 0, width_, height_}, width_, height_, screen()->logicalDotsPerInch(), 1.0, true};
  screens_->MonitorsChanged({&monitor, 1}, SteadySeconds());
}

void HackWindow::Start() {
  screens_->Show(Point{}, SteadySeconds());
  saver_log::DrawingInto(width_, height_);
}

bool HackWindow::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = *static_cast<const xcb_configure_notify_event_t*>(message);
      if (configure.window != target_) break;
      const int width = std::max(1, int(configure.width)), height = std::max(1, int(configure.height));
      if (width == width_ && height == height_) break;
      width_ = width;
      height_ = height;
      Report();
      break;
    }
    case XCB_DESTROY_NOTIFY:
      // The daemon's window is gone: so is the hack.
      if (static_cast<const xcb_destroy_notify_event_t*>(message)->window == target_) EndProgram();
      break;
  }
  return false;
}

void HackWindow::PlaceWindow(WindowId, const Monitor& monitor) {
  setGeometry(0, 0, monitor.width, monitor.height);
}

std::unique_ptr<Presenter> HackWindow::NewPresenter(WindowId, int width, int height) {
  std::string why;
  auto presenter = PresenterFor(display_.get(), no_display_, static_cast<std::uint32_t>(winId()), width, height,
                                devicePixelRatio(), [this](const QRect& r) { update(r); }, shared_, why);
  presenting_.Report(shared_ ? PresentPath::X11SharedMemory : PresentPath::Toolkit, why);
  if (shm_watch_) shm_watch_->ReadSoon();
  return presenter;
}

void HackWindow::WakeAt(double at) {
  const int delay = WakeDelayMilliseconds(at, SteadySeconds());
  delay < 0 ? wake_.stop() : wake_.start(delay);
}

TextHook HackWindow::SaverText() { return MakeTextHook(SaverFont()); }

// With shared memory the picture goes to the window from there, and Qt's
// backing store (a second copy) is never painted.
void HackWindow::exposeEvent(QExposeEvent* event) {
  if (!shared_) return QRasterWindow::exposeEvent(event);
  if (isExposed()) screens_->Expose(0, Rect{0, 0, width_, height_});  // exposures are rare: all of it
}

void HackWindow::paintEvent(QPaintEvent* event) {
  const Surface* surface = screens_->surface(0);
  if (!surface) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  PaintSurface(painter, *surface, event->rect(), devicePixelRatio());
}

void HackWindow::EndProgram() { QCoreApplication::exit(0); }

}  // namespace tamaro::qt
