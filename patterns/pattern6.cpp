// Pattern 6: a point wanders in a jittery walk that turns back at the edges,
// leaving a ball (or a box pair spanning its last two places, with its mirror
// image) whose size grows with the distance from where the walk began.
#include "patterns/patterns.h"

namespace tamaro {

Task Pattern6(RunTime& rt, WorkState& work) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, work);
  work.OriginX = Round16(rt.Rnd() * rt.Width() / 20);
  work.OriginY = Round16(rt.Rnd() * rt.Height() / 20);
  work.DirX = 1;
  work.DirY = 1;
  work.PosX = work.OriginX;
  work.PosY = work.OriginY;
  work.AuxX = work.OriginX;
  work.AuxY = work.OriginY;

  for (work.OuterCount = 0; work.OuterCount <= 40; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.BaseRed = Round16(rt.Rnd() * 255 + 50);
    work.BaseGreen = rt.Rnd() * 255 + 50;
    work.BaseBlue = rt.Rnd() * 255 + 50;
    for (work.Mode = 0; work.Mode <= 30; work.Mode = Add16(work.Mode, 1)) {
      co_await rt.DoEvents();
      // The drift uses the Size of the previous mark: on the pattern's very
      // first step, whatever the block before left (0 after start-up).
      work.PosX = Round16(work.PosX + work.DirX * (work.Size / 1.5f) + (15 - rt.Rnd() * 40));
      work.PosY = Round16(work.PosY + work.DirY * (work.Size / 1.5f) + (15 - rt.Rnd() * 40));
      BounceOffEdges(rt, work, 0);  // the edges themselves are inside
      work.Size = static_cast<float>(Distance16(work.OriginX, work.OriginY, work.PosX, work.PosY) / 15.0 + 2);
      LiftRingColour(work, 2 * work.Size);
      co_await RingStack(rt, work, 42, 7, kNoOtherEnd, [&](Colour c, float r) {
        if (work.Shape == 0) {
          rt.Circle(work.PosX + r / 4, work.PosY + r / 4, r, c);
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
