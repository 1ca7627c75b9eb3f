// The pattern sequencer: the saver window's activation handler, which chains
// the pattern blocks.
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
// block and runs the chain of blocks without end. A front-end starts it on a
// Run (engine/run.h) at each activation, resumes it for a budget of work per
// frame and handles input in between. A restart starts it again on the same
// Run: the run before is dropped at its yield point, and WorkState and the
// drawing settings stay as it left them.
Task FormActivate(RunTime& rt, WorkState& work);

}  // namespace tamaro
