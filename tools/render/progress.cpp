/*
 * Draws a status line on stderr that overwrites itself. Update redraws it and estimates the time
 * left from the pace so far; Clear wipes it, and should run before other text goes to the
 * terminal.
 */
#include "tools/render/progress.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace tamaro::render {
namespace {

// A block of the cycle lasts about 28 seconds of display on average: the
// estimate's measure until the first block has ended.
constexpr double kFramesPerBlock = 28.0 * 60;

void Minutes(char* out, std::size_t size, double seconds) {
  // Rounds to the nearest second: 89.6 gives "1:30".
  const long s = static_cast<long>(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

Progress::Progress(int blocks)
    : blocks_(blocks), terminal_(isatty(STDERR_FILENO) != 0), started_(Clock::now()), last_(started_) {}

void Progress::Update(int blocks_done, int current_block, std::int64_t frames) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // last_ begins at the start time, so a run shorter than 250 ms shows nothing.
  if (now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const double per_block = blocks_done > 0 ? static_cast<double>(frames) / blocks_done : kFramesPerBlock;
  // The estimate never falls below the frames already made, so the time left cannot go negative.
  // With 3 blocks, none ended and 420 frames in 7 s, the total is 5040 and 77 s are left, shown as
  // "1:17".
  const double total = std::max(per_block * blocks_, static_cast<double>(frames));
  const double left = frames > 0 ? elapsed / static_cast<double>(frames) * (total - static_cast<double>(frames)) : 0;
  char taken[32], remaining[32];
  Minutes(taken, sizeof taken, elapsed);
  Minutes(remaining, sizeof remaining, left);
  std::fprintf(stderr, "\r\033[Ktamaro-render: block %d of %d (pattern %d), frame %lld, %s taken, about %s left",
               blocks_done + 1 > blocks_ ? blocks_ : blocks_done + 1, blocks_, current_block,
               static_cast<long long>(frames), taken, remaining);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace tamaro::render
