// The pattern blocks' bodies: everything between a block's preamble (clear,
// hide the labels, print the title) and its fade-out.
#pragma once

#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/work_state.h"

namespace tamaro {

Task Pattern9(RunTime& rt, WorkState& ws);  // ball strings

// The sub-mode draw that most patterns open with: Mode = round(Rnd x 10),
// and Shape = 1 (boxes, lines, a fan) when Mode <= 4, else 0 (balls).
inline void DrawSubMode(RunTime& rt, WorkState& ws) {
  ws.Mode = Round16(rt.Rnd() * 10);
  ws.Shape = ws.Mode <= 4 ? 1.0f : 0.0f;
}

}  // namespace tamaro
