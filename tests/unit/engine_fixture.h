// A headless engine for tests: a surface one pixel per point, a front-end
// with a virtual clock, and helpers to drive the run and read its trace.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/pacing.h"
#include "engine/runtime.h"
#include "shell/sequencer.h"
#include "engine/work_state.h"
#include "surface/surface.h"

namespace tamaro::testing {

class FakeHost : public Host {
 public:
  static constexpr CursorHandle kArrow = 1;
  CursorHandle SetCursor(CursorHandle c) override { return std::exchange(cursor, c); }
  void HideLabels() override { ++labels_hidden; }
  std::string TestRequest() override { return request; }
  double Now() override { return now; }
  std::uint64_t RunSeed() override { return seed; }

  CursorHandle cursor = kArrow;
  std::string request{kNoTestRequest};
  double now = 0;
  std::uint64_t seed = 1;
  int labels_hidden = 0;
};

struct Rig {
  explicit Rig(int width = 640, int height = 360, double dpi = 72.0)
      : surface(width, height, ScaleUnit::Points, dpi), rt(surface, host), run(rt) {
    rt.on_block_start = [this](int b) { started.push_back(b); };
    rt.on_block_end = [this](int b) { ended.push_back(b); };
    Activate();
  }
  // The saver window's activation: a new run of the sequencer.
  void Activate() { run.Start(FormActivate(rt, work)); }
  void Trace() { rt.StartTrace(&trace); }

  // One displayed frame: resume with the frame budget, then move the clock.
  bool Frame() {
    bool running = run.Resume(pacing::kFrameBudget);
    host.now += pacing::kFrameSeconds;
    return running;
  }
  // Frames until `blocks` blocks have started (or a frame limit is reached).
  void RunUntilBlocksStarted(std::size_t blocks, int max_frames = 1000000) {
    for (int i = 0; i < max_frames && started.size() < blocks; ++i) Frame();
  }

  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  FakeHost host;
  Surface surface;
  WorkState work;
  RunTime rt;
  Run run;
  std::ostringstream trace;
  std::vector<int> started, ended;
};

// Runs one coroutine (a fade-out, a pattern body) to its end, unpaced.
inline void RunToEnd(RunTime& rt, Task& task) {
  rt.set_leaf(task.handle());
  while (!task.done()) {
    rt.Grant(INT64_MAX / 2);
    rt.leaf().resume();
  }
}

}  // namespace tamaro::testing
