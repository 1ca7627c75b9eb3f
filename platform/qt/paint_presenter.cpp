/*
 * Picks how a window's picture reaches the screen, shared memory first and Qt's own repaint
 * otherwise, and reads the shared-memory display's messages from Qt's event loop.
 */
#include "platform/qt/paint_presenter.h"

#include "platform/qt/surface_image.h"
#include "shell/front_end.h"

namespace tamaro::qt {

bool QtPaintPresenter::Present(const Surface&, const ChangedRegion& changed) {
  for (const Rect& r : changed.rects()) update_(LogicalRect(r, dpr_));
  return false;
}

bool QtPaintPresenter::Expose(const Surface&, const Rect& area) {
  update_(LogicalRect(area, dpr_));
  return false;
}

std::unique_ptr<Presenter> PresenterFor(x11::ShmDisplay* display, std::string_view no_display, std::uint32_t window,
                                        int width, int height, double dpr, QtPaintPresenter::Update update,
                                        bool& shared, std::string& why) {
  // Set before the attempt, so a caller without a display still learns why Qt's path was taken.
  why = std::string(no_display);
  std::unique_ptr<Presenter> presenter;
  if (display) presenter = x11::ShmPresenter::Create(*display, window, width, height, why);
  shared = presenter != nullptr;
  if (shared) return presenter;
  return std::make_unique<QtPaintPresenter>(std::move(update), dpr);
}

ShmWatch::ShmWatch(x11::ShmDisplay& display) : display_(display), notifier_(display.fd(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] { display_.Read(SteadySeconds()); });
}

void ShmWatch::ReadSoon() {
  // Queued, so the read waits for the event loop instead of running inside the caller; if this
  // object goes first, Qt drops the call.
  QMetaObject::invokeMethod(this, [this] { display_.Read(SteadySeconds()); }, Qt::QueuedConnection);
}

}  // namespace tamaro::qt
