// A page's one wake: the browser's next animation frame for a wake due
// within two of the display's frames (a hidden page gets none, so it wakes
// for nothing), a timeout for one further off (the hint's deadline). How
// long a frame is, the animation frames' own times say: until two have come
// one after the other, every wake rides on a frame. Times are seconds on
// the page's monotonic clock (PageSeconds).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/pacing_clock.h"

namespace tamaro::web {

class PageWake {
 public:
  // `wake` is called with the time when a wake asked for has come.
  explicit PageWake(std::function<void(double now)> wake) : wake_(std::move(wake)) {}
  PageWake(const PageWake&) = delete;
  PageWake& operator=(const PageWake&) = delete;
  ~PageWake();

  static double PageSeconds();
  // The wake at `at` (kNoWake: none), replacing the one asked before.
  void At(double at);
  // How many wakes have come: the page shows it as window.tamaroWakes.
  std::uint64_t count() const { return count_; }

 private:
  static int OnFrame(double milliseconds, void* self);
  static void OnTimeout(void* self);
  void Deliver();

  std::function<void(double)> wake_;
  double at_ = kNoWake;
  bool frame_asked_ = false;
  bool in_frame_ = false;        // a frame is being handled: one asked now follows it
  bool follows_ = false;         // the frame asked follows the one before at once
  double last_frame_ms_ = -1;    // the last animation frame's time
  double frame_seconds_ = -1;    // between two frames in a row; -1: not yet seen
  long timeout_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace tamaro::web
