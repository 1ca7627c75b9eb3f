// Pacing: how much engine work a front-end lets the run do per displayed
// frame. Work is counted from DoEvents calls and pixels written, never from
// this machine's speed, so the same seed and size give the same frames on
// any machine. All the constants live here.
#pragma once

#include <cstdint>

namespace tamaro::pacing {

inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// Work units: a pixel written costs one, a DoEvents call this many.
inline constexpr std::int64_t kDoEventsCost = 2000;
// Work allowed per displayed frame.
inline constexpr std::int64_t kFrameBudget = 400000;

}  // namespace tamaro::pacing
