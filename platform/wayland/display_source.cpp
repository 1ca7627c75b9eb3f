/*
 * Drives a Wayland display from an outside poll loop. BeforeSleep leaves a read prepared and
 * requests flushed; after the poll, Run completes or cancels that read and dispatches what
 * arrived. A false return means the connection is lost, with the reason in `lost`.
 */
#include "platform/wayland/display_source.h"

#include <poll.h>

#include <cerrno>

#include <wayland-client.h>

namespace tamaro::wayland {

DisplaySource::~DisplaySource() {
  if (reading_) wl_display_cancel_read(display_);
}

int DisplaySource::fd() const { return wl_display_get_fd(display_); }

short DisplaySource::events() const { return unsent_ ? POLLIN | POLLOUT : POLLIN; }

bool DisplaySource::Flush(std::string& lost) {
  unsent_ = false;
  if (wl_display_flush(display_) >= 0) return true;
  if (errno != EAGAIN) return lost = kLost, false;
  unsent_ = true;
  return true;
}

// A loop that woke for something else (a toolkit's) left the read prepared:
// it is given up before the next.
bool DisplaySource::BeforeSleep(std::string& lost) {
  if (reading_) {
    wl_display_cancel_read(display_);
    reading_ = false;
  }
  // Preparing fails while events are still queued, so they are dispatched until the queue is
  // empty; sleeping on them would leave them unhandled.
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) return lost = kLost, false;
  reading_ = true;
  return Flush(lost);
}

bool DisplaySource::Run(short revents, std::string& lost) {
  if (reading_) {
    // Cleared first because reading uses up the preparation even when it fails, and a second
    // cancel would unbalance it.
    reading_ = false;
    if (revents & POLLIN) {
      if (wl_display_read_events(display_) < 0) return lost = kLost, false;
    } else {
      wl_display_cancel_read(display_);
    }
  }
  if (revents & (POLLHUP | POLLERR) && !(revents & POLLIN)) return lost = kLost, false;
  if (wl_display_dispatch_pending(display_) < 0) return lost = kLost, false;
  if (unsent_ && (revents & POLLOUT)) return Flush(lost);
  return true;
}

}  // namespace tamaro::wayland
