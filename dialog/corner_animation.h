// The corner animation the dialog draws whenever it becomes active: six
// small balls of rings in its top-left corner, in twips, yielding before
// each ball and each ring so the buttons work while it draws.
#pragma once

#include <cstdint>
#include <string>

#include "engine/run.h"
#include "engine/runtime.h"
#include "engine/task.h"
#include "shell/surface.h"

namespace tamaro::dialog {

// The animation itself. outer_width and outer_height: the dialog's outer
// size in twips at the moment it became active.
Task CornerBalls(RunTime& rt, float outer_width, float outer_height);

// Drives the animation on a surface in twips that covers the dialog's
// client area. The generator is not seeded: the balls come out the same at
// every start of the program.
class CornerAnimation : private Host {
 public:
  explicit CornerAnimation(Surface& surface);
  // Form_Activate: a new run of six balls; one still drawing is dropped.
  void Start(float outer_width, float outer_height) { run_.Start(CornerBalls(rt_, outer_width, outer_height)); }
  // Runs until the budget is spent at a yield; false once the balls are done.
  bool Resume(std::int64_t budget) { return run_.Resume(budget); }
  bool running() const { return run_.running(); }
  RunTime& run_time() { return rt_; }

 private:
  CursorHandle SetCursor(CursorHandle c) override { return c; }
  std::string TestRequest() override { return {}; }
  double Now() override { return 0; }
  std::uint64_t RandomSeed() override { return 0; }

  RunTime rt_;
  Run run_{rt_};
};

}  // namespace tamaro::dialog
