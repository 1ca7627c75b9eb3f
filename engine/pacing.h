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
inline constexpr std::int64_t kDoEventsCost = 12000;
inline constexpr std::int64_t kMergedPixelCost = 16;
// Work allowed per displayed frame. At 1920x1080 this gives every block
// 10 to 60 seconds with its fade-out (pattern 1, the lightest, 10.5 to 14;
// pattern 5, the heaviest, 46 to 55), and a fade-out about 3 seconds.
inline constexpr std::int64_t kFrameBudget = 780000;

// A run comes back to its driver after this many DoEvents whatever its
// budget (a frame's budget allows 65). A nested run that ends without
// suspending hands control straight back to its caller; where the compiler
// makes that a call rather than a jump (sanitizer builds), the stack grows
// with every such run until the next suspension, and this bounds it.
inline constexpr std::int64_t kMaxDoEventsPerResume = 256;
static_assert(kFrameBudget / kDoEventsCost < kMaxDoEventsPerResume, "a paced frame must never be cut short");

}  // namespace tamaro::pacing
