/*
 * Resumes one window's endless chain of pattern blocks, with one budget of work per due frame.
 * Attach must come before Start, which uses the objects it builds. Without a running run,
 * RunFrames does nothing and returns true.
 */
#include "shell/window_run.h"

#include "engine/pacing.h"
#include "engine/run.h"
#include "shell/exit_hint.h"
#include "shell/saver_window_design.h"
#include "shell/sequencer.h"

namespace tamaro {

// A fixed seed of 5 gives run 2 of window 0 the seed 7.
std::uint64_t SeedByRule(std::optional<std::uint64_t> fixed, std::uint64_t clock, WindowId window, std::uint64_t run) {
  return WindowSeed(fixed ? *fixed + run : clock, window);
}

WindowRun::WindowRun(RunOwner& owner, WindowId id) : owner_(owner), id_(id) { work.MoveLimit = hint::kMoveLimit; }

WindowRun::~WindowRun() = default;

// The run goes first, as it was built on the run time.
void WindowRun::Detach() {
  run_.reset();
  rt_.reset();
}

void WindowRun::Attach(Surface& surface) {
  Detach();
  surface.back_colour = form1::kBackColour;
  surface.fore_colour = form1::kForeColour;
  rt_ = std::make_unique<RunTime>(surface, static_cast<Host&>(*this));
  rt_->on_block_start = [this](int block) { owner_.BlockStarted(id_, block); };
  rt_->on_block_end = [this](int block) {
    if (!owner_.BlockEnded(id_, block)) rt_->RequestStop();
  };
  run_ = std::make_unique<Run>(*rt_);
}

void WindowRun::Start(double now) {
  if (run_->running()) rt_->Restarted();
  run_->Start(FormActivate(*rt_, work));
  clock_.Restart(now);
}

bool WindowRun::running() const { return run_ && run_->running(); }

bool WindowRun::RunFrames(double now) {
  if (!running()) return true;
  for (std::int64_t due = clock_.FramesDue(now); due > 0; --due) {
    run_->Resume(pacing::kFrameBudget);
    ++frames_;
    // The frames still due are left unrun; the one just run is already counted.
    if (!owner_.FrameEnded(id_, frames_)) return false;
  }
  return true;
}

void WindowRun::StartTrace(std::ostream* out) {
  if (rt_) rt_->StartTrace(out);
}

// Start keeps the count, so a restart never sets this time back.
double WindowRun::Now() { return static_cast<double>(frames_) * pacing::kFrameSeconds; }

}  // namespace tamaro
