// The pacing clock: how many frames of engine work are due on a monotonic
// clock, at 60 frames a second, whatever the caller's wake rate or timer
// granularity. The saver's windows and the dialog's corner each keep one.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/pacing.h"

namespace tamaro {

// How often a paced animation wakes to run the frames due and show them:
// two of the run's 60 frames a second per wake. The drawing keeps its pace;
// waking and presenting half as often halves the wake-ups and the display
// server's work, which are most of what a paced animation costs its machine.
inline constexpr int kWakesPerSecond = 30;

// No wake is due: nothing animates and nothing waits for a deadline.
inline constexpr double kNoWake = 1e300;

// Milliseconds from `now` until the wake at `at`, rounded up so that a
// front-end's millisecond timer never wakes early; -1 for kNoWake.
inline int WakeDelayMilliseconds(double at, double now) {
  if (!(at < kNoWake)) return -1;
  const double delay = std::ceil((at - now) * 1000.0);
  return static_cast<int>(delay < 0 ? 0 : delay > 86'400'000.0 ? 86'400'000.0 : delay);
}

// The wakes of a paced animation, on a grid of 30 a second from its start:
// a front-end that wakes a little early or late does not shift the grid,
// and one that falls behind starts a new grid rather than racing.
class WakeGrid {
 public:
  static constexpr double kStep = 1.0 / kWakesPerSecond;
  // A wake timer's rounding to the millisecond: a wake this close before
  // the one asked for counts as it.
  static constexpr double kSlack = 0.002;

  // The first wake is at once.
  void Start(double now) { next_ = now; }
  // The wake after one at `now`.
  double After(double now) {
    if (now + kSlack >= next_) {
      next_ += kStep;
      if (next_ <= now) next_ = now + kStep;
    }
    return next_;
  }
  double next() const { return next_; }

 private:
  double next_ = 0;
};

class PacingClock {
 public:
  // At most this many frames run in one tick: after a stall (a suspended
  // machine, a slow display) the run goes on at its pace instead of racing
  // to catch up.
  static constexpr std::int64_t kMaxBurst = 3;

  void Restart(double now) {
    origin_ = now;
    done_ = 0;
  }

  // When the next frame is due.
  double NextDue() const { return origin_ + static_cast<double>(done_) / pacing::kFramesPerSecond; }

  // Frames due at `now`; the first is due at once.
  std::int64_t FramesDue(double now) {
    if (!(now >= origin_)) return 0;  // a clock that went back, or NaN
    // A wake at the very time NextDue said finds that frame due, whatever
    // the rounding of its arithmetic.
    const double target = std::floor((now - origin_) * pacing::kFramesPerSecond + 1e-6) + 1;
    const double due = target - static_cast<double>(done_);
    if (due <= 0) return 0;
    if (due > kMaxBurst) {  // a stall: the frames missed are dropped
      origin_ = now;
      done_ = 1;
      return kMaxBurst;
    }
    done_ += static_cast<std::int64_t>(due);
    return static_cast<std::int64_t>(due);
  }

 private:
  double origin_ = 0;
  std::int64_t done_ = 0;
};

}  // namespace tamaro
