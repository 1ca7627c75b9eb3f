// Patterns 2 and 3: one point zigzags over the window, bouncing with a random
// kick near the edges, leaving at every step a burst of growing circles or a
// pair of box outlines mirrored across the diagonal. Steps and bursts grow
// with the distance from a fixed origin.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern3(RunTime& rt, WorkState& work) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, work);
  work.OriginX = Round16(rt.Rnd() * rt.Width() / 20);
  work.OriginY = Round16(rt.Rnd() * rt.Height() / 20);
  work.DirX = 1;
  work.DirY = 1;
  work.PosX = work.OriginX;
  work.PosY = work.OriginY;
  work.AuxX = work.OriginX;
  work.AuxY = work.OriginY;
  // Phase 30: short steps with a cosine jitter of 30 points; 0: long steps.
  work.Phase = rt.Rnd() * 10 > 5 ? 30.0f : 0.0f;

  for (work.OuterCount = 0; work.OuterCount <= 50; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.BaseRed = Round16(rt.Rnd() * 255 + 150);
    work.BaseGreen = rt.Rnd() * 255 + 150;
    work.BaseBlue = rt.Rnd() * 255 + 150;
    for (work.Mode = 0; work.Mode <= 30; work.Mode = Add16(work.Mode, 1)) {
      FadeBase(work, 6);
      co_await rt.DoEvents();
      // The move uses the Size of the previous step: on the block's very
      // first step, whatever the block before left (0 after start-up).
      if (work.Phase == 0) {
        work.PosX = Round16(work.PosX + work.Size * 1.3 * work.DirX);
        work.PosY = Round16(work.PosY + work.Size * 1.9 * work.DirY);
      } else {
        // The jitter takes the step number itself as an angle in radians.
        work.PosX = Round16(work.PosX + work.Size / 3 * work.DirX + work.Phase * std::cos(static_cast<double>(work.Mode)));
        work.PosY = Round16(work.PosY + work.Size / 2 * work.DirY);
      }
      BounceOffEdges(rt, work, 10);
      work.Size = static_cast<float>(Distance16(work.OriginX, work.OriginY, work.PosX, work.PosY) / 20.0 + 2);
      LiftRingColour(work, 2 * work.Size);
      co_await RingStack(rt, work, 64, 4, kNoOtherEnd, [&](Colour c, float r) {
        if (work.Shape == 0) {
          rt.Circle(work.PosX + r / 5, work.PosY + r / 5, r, c);
        } else {
          rt.Box(work.AuxX - r, work.AuxY - r, work.PosX + r, work.PosY + r, c);
          rt.Box(work.AuxY - r, work.AuxX - r, work.PosY + r, work.PosX + r, c);
        }
      });
      work.AuxX = work.PosX;
      work.AuxY = work.PosY;
    }
  }
}

}  // namespace tamaro
