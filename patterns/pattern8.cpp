// Pattern 8: one point moves from a random origin in 31 passes of 31 steps,
// leaving a ball at four places derived from it, or five stacks of squares:
// a pyramid seen from above. The ball grows with the distance from the origin.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern8(RunTime& rt, WorkState& work) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, work);
  work.OriginX = Round16(rt.Rnd() * rt.ScaleWidth());
  work.OriginY = Round16(rt.Rnd() * rt.ScaleHeight());
  work.DirX = 1;
  work.DirY = 1.7f;
  work.PosX = work.OriginX;
  work.PosY = work.OriginY;

  for (work.OuterCount = 0; work.OuterCount <= 30; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.BaseRed = Round16(rt.Rnd() * 255 + 200);
    work.BaseGreen = rt.Rnd() * 255 + 200;
    work.BaseBlue = rt.Rnd() * 255 + 200;
    for (work.Mode = 0; work.Mode <= 30; work.Mode = Add16(work.Mode, 1)) {
      FadeBase(work, 9);
      co_await rt.DoEvents();
      // The move uses the Size of the previous step: on the pattern's very
      // first step, whatever the block before left (0 after start-up).
      const double angle = work.Mode * static_cast<double>(work.DegToRad);
      work.PosX = Round16(work.PosX + std::sin(angle) * work.DirX * work.Size / 1.5);
      work.PosY = Round16(work.PosY + std::cos(angle) * work.DirY * work.Size / 1.5);
      if (work.PosX < 0) work.DirX = 1;
      if (work.PosX > rt.ScaleWidth()) work.DirX = -1;
      if (work.PosY < 0) work.DirY = 1;
      if (work.PosY > rt.ScaleHeight()) work.DirY = -1;
      work.Size = static_cast<float>(Distance16(work.OriginX, work.OriginY, work.PosX, work.PosY) / 20.0 + 10);
      LiftRingColour(work, 2 * work.Size);

      // No early end: spent rings draw black, as the pattern always has.
      const float ring_end = work.Size, ring_step = work.Size / 32;
      for (work.InnerCount = 1; work.InnerCount <= ring_end; work.InnerCount += ring_step) {
        co_await rt.DoEvents();
        FadeRing(work, 8);
        rt.HideCursor(work);
        const Colour c = RingColour(work);
        const float r = work.InnerCount, x = work.PosX, y = work.PosY;
        if (work.Shape == 0) {
          const auto mirrored = static_cast<float>(1.2 * work.PosY);
          rt.Circle(x + r / 4, y + r / 4, r, c);
          rt.Circle(mirrored + r / 4, y + r / 4, r, c);
          rt.Circle(x + r / 4, x + r / 4, r, c);
          rt.Circle(mirrored + r / 4, x + r / 4, r, c);
        } else {
          rt.Box(x - r, x - r, y + r, y + r, c);
          rt.Box(x - r, y - r, x + r, y + r, c);
          rt.Box(y - r, x - r, y + r, x + r, c);
          rt.Box(x - r, x - r, x + r, x + r, c);
          rt.Box(y - r, y - r, y + r, y + r, c);
        }
      }
    }
  }
}

}  // namespace tamaro
