// The pattern sequencer: the saver window's activation handler, which chains
// the pattern blocks, and the run model a front-end drives it with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/run.h"
#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/work_state.h"

namespace tamaro {

// One pattern block: its number, the title its preamble prints, its body.
// The block that holds patterns 2 and 3 is block 3.
struct Block {
  int number;
  std::string_view title;
  Task (*body)(RunTime&, WorkState&);
};

// The chain, in order; after the last block it starts again at the first.
std::span<const Block> Chain();

// The block that a Mode of 0..9 enters, or -1 for any other value.
int BlockForMode(int mode);
// The block that follows in the chain.
int NextBlock(int block);
// The title that a block's preamble prints.
std::string_view BlockTitle(int block);

// Form_Activate: waits one second, seeds the generator, picks the first
// block and runs the chain of blocks without end.
Task FormActivate(RunTime& rt, WorkState& ws);

// The saver window's run. A front-end starts it, resumes it for a budget of
// work per frame and handles input in between. A restart drops the run at
// its yield point and starts a new one; WorkState and the drawing settings
// stay as the dropped run left them.
class Engine {
 public:
  Engine(RunTime& rt, WorkState& ws) : rt_(rt), ws_(ws), run_(rt) {}
  // A new activation: drops the current run, if any.
  void Start() { run_.Start(FormActivate(rt_, ws_)); }
  void Stop() { run_.Stop(); }
  // Runs until the budget is spent at a DoEvents (or kMaxDoEventsPerResume
  // of them have passed); false once the run ended.
  bool Resume(std::int64_t budget) { return run_.Resume(budget); }
  bool running() const { return run_.running(); }

 private:
  RunTime& rt_;
  WorkState& ws_;
  Run run_;
};

}  // namespace tamaro
