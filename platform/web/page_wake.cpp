#include "platform/web/page_wake.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

namespace tamaro::web {

PageWake::~PageWake() {
  if (timeout_) emscripten_clear_timeout(timeout_);
  wake_ = nullptr;
}

double PageWake::PageSeconds() { return emscripten_get_now() / 1000.0; }

void PageWake::At(double at) {
  at_ = at;
  if (timeout_) {
    emscripten_clear_timeout(timeout_);
    timeout_ = 0;
  }
  if (!(at < kNoWake)) return;  // an animation frame already asked for finds nothing due
  const double now = PageSeconds();
  if (frame_seconds_ < 0 || at - now <= 2 * frame_seconds_) {
    if (!frame_asked_) {
      frame_asked_ = emscripten_request_animation_frame(&PageWake::OnFrame, this) != 0;
      follows_ = frame_asked_ && in_frame_;
    }
  } else {
    timeout_ = emscripten_set_timeout(&PageWake::OnTimeout, WakeDelayMilliseconds(at, now), this);
  }
}

// An animation frame is a chance to wake, not a wake: it is the wake only
// once the time asked for has come, by the rule the core's wake grid keeps
// (WakeGrid::kSlack), so that every wake finds the core's next step due and
// the page wakes once a step, whatever the phase of the display's frames.
// A frame that comes early asks for the next one.
// Two frames in a row say how long the display's frame is.
int PageWake::OnFrame(double milliseconds, void* self) {
  auto& wake = *static_cast<PageWake*>(self);
  wake.frame_asked_ = false;
  if (wake.follows_ && milliseconds > wake.last_frame_ms_) wake.frame_seconds_ = (milliseconds - wake.last_frame_ms_) / 1000;
  wake.last_frame_ms_ = milliseconds;
  wake.follows_ = false;
  wake.in_frame_ = true;
  if (wake.at_ < kNoWake && PageSeconds() + WakeGrid::kSlack >= wake.at_)
    wake.Deliver();
  else
    wake.At(wake.at_);
  wake.in_frame_ = false;
  return 0;
}

void PageWake::OnTimeout(void* self) {
  auto& wake = *static_cast<PageWake*>(self);
  wake.timeout_ = 0;
  wake.Deliver();
}

// The wake is spent; the one who asked sets the next while it handles it.
void PageWake::Deliver() {
  ++count_;
  at_ = kNoWake;
  if (wake_) wake_(PageSeconds());
}

}  // namespace tamaro::web
