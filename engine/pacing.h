// Pacing: how much engine work a front-end lets the run do per displayed
// frame. Work is counted from DoEvents calls and pixels written, never from
// this machine's speed, so the same seed and size give the same frames on
// any machine. All the constants live here.
#pragma once

#include <cstdint>

namespace tamaro::pacing {

inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// Work units: a pixel written with the copy pen costs one; the merge pen
// reads the picture before it writes, and its pixels cost more; a DoEvents
// call, the run's round trip through the event loop, costs most.
inline constexpr std::int64_t kDoEventsCost = 9000;
inline constexpr std::int64_t kMergedPixelCost = 16;
// Work allowed per displayed frame. At 1920x1080 this gives every block
// 10 to 40 seconds (pattern 9 about 23 with balls and 38 with boxes), and a
// fade-out about 3 seconds.
inline constexpr std::int64_t kFrameBudget = 780000;

}  // namespace tamaro::pacing
