// The pattern blocks' bodies: everything between a block's preamble (clear,
// hide the labels, print the title) and its fade-out.
#pragma once

#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/work_state.h"

namespace tamaro {

Task Pattern9(RunTime& rt, WorkState& ws);  // ball strings
Task Pattern8(RunTime& rt, WorkState& ws);  // mirrored ball trails or box pyramids
Task Pattern7(RunTime& rt, WorkState& ws);  // spirals
Task Pattern6(RunTime& rt, WorkState& ws);  // wandering trail
Task Pattern5(RunTime& rt, WorkState& ws);  // rising spirals
Task Pattern4(RunTime& rt, WorkState& ws);  // ball bursts or line fan
Task Pattern3(RunTime& rt, WorkState& ws);  // patterns 2 and 3: bouncing balls or mirrored boxes
Task Pattern1(RunTime& rt, WorkState& ws);  // bead strings
Task Pattern0(RunTime& rt, WorkState& ws);  // tunnel

// The sub-mode draw that most patterns open with: Mode = round(Rnd x 10),
// and Shape = 1 (boxes, lines, a fan) when Mode <= 4, else 0 (balls).
inline void DrawSubMode(RunTime& rt, WorkState& ws) {
  ws.Mode = Round16(rt.Rnd() * 10);
  ws.Shape = ws.Mode <= 4 ? 1.0f : 0.0f;
}

// The base colour of a pass, and the ring colour fading from it.
inline void FadeBase(WorkState& ws, int k) {
  Fade(ws.BaseRed, k);
  Fade(ws.BaseGreen, static_cast<float>(k));
  Fade(ws.BaseBlue, static_cast<float>(k));
}
inline void FadeRing(WorkState& ws, int k) {
  Fade(ws.Red, k);
  Fade(ws.Green, static_cast<float>(k));
  Fade(ws.Blue, static_cast<float>(k));
}
inline bool RingSpent(const WorkState& ws) { return ws.Red == 0 && ws.Green == 0 && ws.Blue == 0; }
inline Colour RingColour(const WorkState& ws) { return RGB(ws.Red, Round16(ws.Green), Round16(ws.Blue)); }

// The colour a ring stack starts from: the base colour lifted by `lift`.
inline void LiftRingColour(WorkState& ws, float lift) {
  ws.Red = Round16(ws.BaseRed + lift);
  ws.Green = ws.BaseGreen + lift;
  ws.Blue = ws.BaseBlue + lift;
}

// A ring stack, the balls and bursts most patterns draw: InnerCount runs
// from 1 up to Size in steps of Size / divisions, end and step fixed as it
// starts. Each pass yields, fades the ring colour by `fade`, ends the stack
// once all three channels are 0 or once `ends()` says so, hides the cursor
// and draws one element: draw(colour, InnerCount).
inline constexpr auto kNoOtherEnd = [] { return false; };
template <typename Ends, typename Draw>
Task RingStack(RunTime& rt, WorkState& ws, float divisions, int fade, Ends ends, Draw draw) {
  const float end = ws.Size, step = ws.Size / divisions;
  for (ws.InnerCount = 1; ws.InnerCount <= end; ws.InnerCount += step) {
    co_await rt.DoEvents();
    FadeRing(ws, fade);
    if (RingSpent(ws) || ends()) break;
    rt.HideCursor(ws);
    draw(RingColour(ws), ws.InnerCount);
  }
}

// The bounce of patterns 6, 2 and 3 at `margin` points inside the edges:
// left, right, top, bottom in that order, each test seeing the one before.
// A crossed edge turns the walk and kicks it back by up to 40 points; a
// random number is drawn only when its test holds.
inline void BounceOffEdges(RunTime& rt, WorkState& ws, float margin) {
  if (ws.PosX < margin) {
    ws.DirX = 1;
    ws.PosX = Round16(rt.Rnd() * 40 + ws.PosX);
  }
  if (rt.ScaleWidth() - margin < ws.PosX) {
    ws.DirX = -1;
    ws.PosX = Round16(ws.PosX - rt.Rnd() * 40);
  }
  if (ws.PosY < margin) {
    ws.DirY = 1;
    ws.PosY = Round16(rt.Rnd() * 40 + ws.PosY);
  }
  if (rt.ScaleHeight() - margin < ws.PosY) {
    ws.DirY = -1;
    ws.PosY = Round16(ws.PosY - rt.Rnd() * 40);
  }
}

// The off-screen test of patterns 7 and 5, made before a ring is drawn: a
// point left of, above, right of or below the window (tested in that order,
// the edges themselves inside) is set to the edge it crossed. True when the
// point was off the screen: the ring loop then ends, drawing nothing.
inline bool MoveOntoEdgeIfOff(const RunTime& rt, WorkState& ws) {
  if (ws.PosX < 0) {
    ws.PosX = 0;
  } else if (ws.PosY < 0) {
    ws.PosY = 0;
  } else if (ws.PosX > rt.ScaleWidth()) {
    ws.PosX = Round16(rt.ScaleWidth());
  } else if (ws.PosY > rt.ScaleHeight()) {
    ws.PosY = Round16(rt.ScaleHeight());
  } else {
    return false;
  }
  return true;
}

// Pattern 1's band: the window widened by 10 points on every side, its
// edges inside. Tested left, right, top, bottom.
inline bool InBand(const RunTime& rt, Int16 x, Int16 y) {
  return !(x < -10 || rt.ScaleWidth() + 10 < x || y < -10 || rt.ScaleHeight() + 10 < y);
}

// The distance |dx| + |dy| between two points, in 16-bit integers.
inline Int16 Distance16(Int16 ax, Int16 ay, Int16 bx, Int16 by) {
  return Add16(Abs16(Sub16(ay, by)), Abs16(Sub16(ax, bx)));
}

}  // namespace tamaro
