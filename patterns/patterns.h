// The pattern blocks' bodies: everything between a block's preamble (clear,
// hide the labels, print the title) and its fade-out.
#pragma once

#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/work_state.h"

namespace tamaro {

Task Pattern9(RunTime& rt, WorkState& work);  // ball strings
Task Pattern8(RunTime& rt, WorkState& work);  // mirrored ball trails or box pyramids
Task Pattern7(RunTime& rt, WorkState& work);  // spirals
Task Pattern6(RunTime& rt, WorkState& work);  // wandering trail
Task Pattern5(RunTime& rt, WorkState& work);  // rising spirals
Task Pattern4(RunTime& rt, WorkState& work);  // ball bursts or line fan
Task Pattern3(RunTime& rt, WorkState& work);  // patterns 2 and 3: bouncing balls or mirrored boxes
Task Pattern1(RunTime& rt, WorkState& work);  // bead strings
Task Pattern0(RunTime& rt, WorkState& work);  // tunnel

// The sub-mode draw that most patterns open with: Mode = round(Rnd x 10),
// and Shape = 1 (boxes, lines, a fan) when Mode <= 4, else 0 (balls).
inline void DrawSubMode(RunTime& rt, WorkState& work) {
  work.Mode = Round16(rt.Rnd() * 10);
  work.Shape = work.Mode <= 4 ? 1.0f : 0.0f;
}

// The base colour of a pass, and the ring colour fading from it.
inline void FadeBase(WorkState& work, int k) {
  Fade(work.BaseRed, k);
  Fade(work.BaseGreen, static_cast<float>(k));
  Fade(work.BaseBlue, static_cast<float>(k));
}
inline void FadeRing(WorkState& work, int k) {
  Fade(work.Red, k);
  Fade(work.Green, static_cast<float>(k));
  Fade(work.Blue, static_cast<float>(k));
}
inline bool RingSpent(const WorkState& work) { return work.Red == 0 && work.Green == 0 && work.Blue == 0; }
inline Colour RingColour(const WorkState& work) { return RGB(work.Red, Round16(work.Green), Round16(work.Blue)); }

// The colour a ring stack starts from: the base colour lifted by `lift`.
inline void LiftRingColour(WorkState& work, float lift) {
  work.Red = Round16(work.BaseRed + lift);
  work.Green = work.BaseGreen + lift;
  work.Blue = work.BaseBlue + lift;
}

// A ring stack, the balls and bursts most patterns draw: InnerCount runs
// from 1 up to Size in steps of Size / divisions, end and step fixed as it
// starts. Each pass yields, fades the ring colour by `fade`, ends the stack
// once all three channels are 0 or once `ends()` says so, hides the cursor
// and draws one element: draw(colour, InnerCount).
inline constexpr auto kNoOtherEnd = [] { return false; };
template <typename Ends, typename Draw>
Task RingStack(RunTime& rt, WorkState& work, float divisions, int fade, Ends ends, Draw draw) {
  const float end = work.Size, step = work.Size / divisions;
  for (work.InnerCount = 1; work.InnerCount <= end; work.InnerCount += step) {
    co_await rt.DoEvents();
    FadeRing(work, fade);
    if (RingSpent(work) || ends()) break;
    rt.HideCursor(work);
    draw(RingColour(work), work.InnerCount);
  }
}

// The bounce of patterns 6, 2 and 3 at `margin` points inside the edges:
// left, right, top, bottom in that order, each test seeing the one before.
// A crossed edge turns the walk and kicks it back by up to 40 points; a
// random number is drawn only when its test holds.
inline void BounceOffEdges(RunTime& rt, WorkState& work, float margin) {
  if (work.PosX < margin) {
    work.DirX = 1;
    work.PosX = Round16(rt.Rnd() * 40 + work.PosX);
  }
  if (rt.ScaleWidth() - margin < work.PosX) {
    work.DirX = -1;
    work.PosX = Round16(work.PosX - rt.Rnd() * 40);
  }
  if (work.PosY < margin) {
    work.DirY = 1;
    work.PosY = Round16(rt.Rnd() * 40 + work.PosY);
  }
  if (rt.ScaleHeight() - margin < work.PosY) {
    work.DirY = -1;
    work.PosY = Round16(work.PosY - rt.Rnd() * 40);
  }
}

// The off-screen test of patterns 7 and 5, made before a ring is drawn: a
// point left of, above, right of or below the window (tested in that order,
// the edges themselves inside) is set to the edge it crossed. True when the
// point was off the screen: the ring loop then ends, drawing nothing.
inline bool MoveOntoEdgeIfOff(const RunTime& rt, WorkState& work) {
  if (work.PosX < 0) {
    work.PosX = 0;
  } else if (work.PosY < 0) {
    work.PosY = 0;
  } else if (work.PosX > rt.ScaleWidth()) {
    work.PosX = Round16(rt.ScaleWidth());
  } else if (work.PosY > rt.ScaleHeight()) {
    work.PosY = Round16(rt.ScaleHeight());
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
