// Pattern 4: 151 points each wobble through a sweep of 54 steps around a
// fixed anchor, leaving at every step a burst of growing circles (balls) or
// a band of lines from the anchor (a fan). Bursts grow with the distance
// from the anchor.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern4(RunTime& rt, WorkState& work) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, work);
  if (work.Shape != 0) rt.SetDrawWidth(2);  // the fan's lines are thin
  work.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
  work.AuxY = Round16(rt.Rnd() * rt.Height() / 20);

  for (work.OuterCount = 0; work.OuterCount <= 150; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.PosX = Round16(rt.Rnd() * rt.Width() / 20);
    work.PosY = Round16(rt.Rnd() * rt.Height() / 20);
    work.BaseRed = Round16(rt.Rnd() * 255 + 250);
    work.BaseGreen = rt.Rnd() * 255 + 250;
    work.BaseBlue = rt.Rnd() * 255 + 250;
    work.Phase = 360 - rt.Rnd() * 360;

    // The sweep's end is taken once, before its first step. The angle is
    // not reduced: it runs on past 360 up to 520.
    const Int16 sweep_end = Round16(work.Phase + 160.0f);
    for (work.Mode = Round16(work.Phase); work.Mode <= sweep_end; work.Mode = Add16(work.Mode, 3)) {
      FadeBase(work, 9);
      co_await rt.DoEvents();
      // The wobble can carry a point on a large screen past 32767 points:
      // the coordinate then stays at 32767 rather than overflowing, which
      // would end the program. Such a point is far beyond the drawing margin.
      const double angle = static_cast<float>(work.Mode * work.DegToRad);
      work.PosX = Round16(work.PosX + work.PosX * 0.1 * std::sin(angle));
      work.PosY = Round16(work.PosY + work.PosY * 0.1 * std::cos(angle));
      work.Size = static_cast<float>(Distance16(work.AuxX, work.AuxY, work.PosX, work.PosY) / 20.0 + 1);
      LiftRingColour(work, work.Size);
      // A point past the drawing margin (right or bottom, sizes read anew
      // on every pass) ends the burst; the sweep goes on moving it.
      const auto past_margin = [&] { return rt.ScaleWidth() - 10 < work.PosX || rt.ScaleHeight() - 10 < work.PosY; };
      co_await RingStack(rt, work, 32, 8, past_margin, [&](Colour c, float r) {
        if (work.Shape == 0) {
          rt.Circle(work.PosX + r / 5, work.PosY + r / 5, r, c);
        } else {
          rt.Line(work.AuxX - r, work.AuxY - r, work.PosX + r, work.PosY + r, c);
        }
      });
    }
  }
}

}  // namespace tamaro
