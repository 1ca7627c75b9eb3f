// The pacing clock: how many frames of engine work are due on a monotonic
// clock, at 60 frames a second, whatever the caller's wake rate or timer
// granularity. The saver's windows and the dialog's corner each keep one.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/pacing.h"

namespace tamaro {

// How often the saver wakes to run the frames due and show them: two
// of the run's 60 frames a second per wake. The drawing keeps its pace;
// waking and presenting half as often halves the wake-ups and the display
// server's work, which are most of what a paced saver costs its machine.
inline constexpr int kTicksPerSecond = 30;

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

  // Frames due at `now`; the first is due at once.
  std::int64_t FramesDue(double now) {
    if (!(now >= origin_)) return 0;  // a clock that went back, or NaN
    const double target = std::floor((now - origin_) * pacing::kFramesPerSecond) + 1;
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
