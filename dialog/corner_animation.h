// The corner animation the dialog draws whenever it becomes active: six
// small balls of rings in its top-left corner, in twips, yielding before
// each ball and each ring so the buttons work while it draws.
#pragma once

#include "engine/runtime.h"
#include "engine/task.h"

namespace tamaro::dialog {

// outer_width and outer_height: the dialog's outer size in twips at the
// moment it became active.
Task CornerBalls(RunTime& rt, float outer_width, float outer_height);

}  // namespace tamaro::dialog
