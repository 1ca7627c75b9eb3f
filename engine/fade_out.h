#pragma once

#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/work_state.h"

namespace tamaro {

// The transition that closes every pattern block: a band of dimming colour,
// mixed in with the merge pen, sweeps from the bottom of the window to the
// top, with a shrinking circle around the centre at each step.
Task FadeOut(RunTime& rt, WorkState& work);

}  // namespace tamaro
