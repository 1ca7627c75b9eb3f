// Progress of a long render on one line of a terminal: blocks done of the
// blocks asked, frames, time taken and an estimate of the time left, a few
// times a second, and the line cleared at the end. Nothing at all when
// standard error is no terminal, so logs stay clean.
#pragma once

#include <chrono>
#include <cstdint>

namespace tamaro::render {

class Progress {
 public:
  explicit Progress(int blocks);
  void Update(int blocks_done, int current_block, std::int64_t frames);
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  int blocks_;
  bool shown_ = false, terminal_;
  Clock::time_point started_, last_;
};

}  // namespace tamaro::render
