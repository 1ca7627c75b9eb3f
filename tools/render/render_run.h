// The renderer's run: the saver's own session on one window drawing on the
// renderer's surface, driven a displayed frame at a time on a clock that
// moves one sixtieth of a second a frame, and restarted as the hint's closing
// restarts the live saver (the same session code).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "shell/saver_session.h"
#include "surface/surface.h"

namespace tamaro::render {

class RenderRun : private SessionOutput {
 public:
  // `seed` seeds the window's first run, seed + 1 the run after the first
  // restart, and so on (the saver takes a new seed from the clock at every
  // run); `test_request` is the dialog frame's caption ("テスト" for none,
  // "T5" for pattern 5).
  RenderRun(Surface& surface, std::uint64_t seed, std::string test_request);

  void StartTrace(std::ostream* out) { session_.run_time(window_).StartTrace(out); }
  // The run stops once `blocks` blocks have ended.
  void StopAfterBlocks(int blocks) { blocks_ = blocks; }
  // One displayed frame of work. False once the run is over.
  bool Frame();
  // A key brings the hint and a character key closes it: the run under way
  // is dropped at its yield point and a new one starts with the one-second
  // wait and a new first pattern (the test request's again, if any).
  void Restart();

  std::int64_t frames() const { return frames_; }
  int blocks_done() const { return blocks_done_; }
  int current_block() const { return current_block_; }
  int blocks_started() const { return blocks_started_; }
  RunTime& run_time() { return session_.run_time(window_); }
  WorkState& state() { return session_.state(window_); }

 private:
  void ShowCursor(bool) override {}
  void ShowHint(WindowId) override {}
  void CloseHint() override {}
  void EndProgram() override {}
  std::string TestRequest() override { return test_request_; }
  double Now() override { return now_; }
  // The session mixes each window's seed with the window; mixed here once
  // more, the window's run is seeded with `seed` (+ n) itself.
  std::uint64_t RandomSeed() override { return WindowSeed(seed_ + seeds_taken_++, window_); }

  std::uint64_t seed_, seeds_taken_ = 0;
  std::string test_request_;
  SaverSession session_;
  WindowId window_ = -1;
  double now_ = 0;
  std::int64_t frames_ = 0;
  int blocks_ = 1, blocks_done_ = 0, blocks_started_ = 0, current_block_ = -1;
};

}  // namespace tamaro::render
