// One saver window's run: its WorkState, its run time and generator on the
// window's surface, the resumable run and its pacing clock. The run's clock
// is its frames of work: a run that does no work sees no time pass. What
// lies outside the run (the cursor, the labels, the test request, the seed,
// the blocks and frames it reports) it asks of its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/pacing_clock.h"
#include "engine/runtime.h"
#include "engine/work_state.h"
#include "shell/front_end.h"

namespace tamaro {

class Run;

// The seed rule, the same for every front-end and the renderer: with a
// fixed seed S (TAMARO_SEED, the page's ?seed=, the renderer's --seed) the
// n-th run of window W (n from 0; a run is dropped and another starts when
// the hint closes or its monitor changes) is seeded with S + n, mixed with
// W; without one, with the clock's seed mixed with W. Mixing leaves window
// 0's seed as it is, so that the first monitor draws what the renderer
// draws from the same seed, and sets the others apart even where the clock
// has not moved between two windows' seeds. Mixing twice gives the seed back.
constexpr std::uint64_t WindowSeed(std::uint64_t seed, WindowId window) {
  return seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(window));
}
std::uint64_t SeedByRule(std::optional<std::uint64_t> fixed, std::uint64_t clock, WindowId window, std::uint64_t run);

// What a window's run asks of the one that keeps it.
class RunOwner {
 public:
  virtual ~RunOwner() = default;
  virtual CursorHandle SetCursor(CursorHandle cursor) = 0;
  virtual void HideLabels(WindowId window) = 0;
  virtual std::string TestRequest() = 0;
  // The seed of window `window`'s `run`th run (from 0).
  virtual std::uint64_t SeedFor(WindowId window, std::uint64_t run) = 0;
  virtual void BlockStarted(WindowId window, int block) = 0;
  // False stops the run there.
  virtual bool BlockEnded(WindowId window, int block) = 0;
  // False stops every run there.
  virtual bool FrameEnded(WindowId window, std::int64_t frame) = 0;
};

class WindowRun : private Host {
 public:
  WindowRun(RunOwner& owner, WindowId id);
  ~WindowRun() override;
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // The pen settings belong to the window and outlive a run: a new surface
  // for the window comes with them (the canvas carries them over).
  void Detach();
  void Attach(Surface& surface);
  // A fresh run from `now` (dropping one under way at its yield point).
  void Start(double now);
  // The run stood still; it goes on from `now` with no frames to catch up.
  void Continue(double now) { clock_.Restart(now); }
  bool running() const;
  // The frames due at `now`; false when the owner stopped every run.
  bool RunFrames(double now);
  void StartTrace(std::ostream* out);
  std::uint64_t doevents_count() const { return rt_ ? rt_->doevents_count() : 0; }
  // Displayed frames run so far, over every run of the window.
  std::int64_t frames() const { return frames_; }

  WorkState work;

 private:
  CursorHandle SetCursor(CursorHandle cursor) override { return owner_.SetCursor(cursor); }
  void HideLabels() override { owner_.HideLabels(id_); }
  std::string TestRequest() override { return owner_.TestRequest(); }
  double Now() override;
  std::uint64_t RunSeed() override { return owner_.SeedFor(id_, runs_seeded_++); }

  RunOwner& owner_;
  WindowId id_;
  std::unique_ptr<RunTime> rt_;
  std::unique_ptr<Run> run_;
  PacingClock clock_;
  std::int64_t frames_ = 0;
  std::uint64_t runs_seeded_ = 0;
};

}  // namespace tamaro
