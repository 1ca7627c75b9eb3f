// Pattern 4: 151 points each wobble through a sweep of 54 steps around a
// fixed anchor, leaving at every step a burst of growing circles (balls) or
// a band of lines from the anchor (a fan). Bursts grow with the distance
// from the anchor.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern4(RunTime& rt, WorkState& ws) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, ws);
  if (ws.Shape != 0) rt.SetDrawWidth(2);  // the fan's lines are thin
  ws.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
  ws.AuxY = Round16(rt.Rnd() * rt.Height() / 20);

  for (ws.OuterCount = 0; ws.OuterCount <= 150; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.PosX = Round16(rt.Rnd() * rt.Width() / 20);
    ws.PosY = Round16(rt.Rnd() * rt.Height() / 20);
    ws.BaseRed = Round16(rt.Rnd() * 255 + 250);
    ws.BaseGreen = rt.Rnd() * 255 + 250;
    ws.BaseBlue = rt.Rnd() * 255 + 250;
    ws.Phase = 360 - rt.Rnd() * 360;

    // The sweep's end is taken once, before its first step. The angle is
    // not reduced: it runs on past 360 up to 520.
    const Int16 sweep_end = Round16(ws.Phase + 160.0f);
    for (ws.Mode = Round16(ws.Phase); ws.Mode <= sweep_end; ws.Mode = Add16(ws.Mode, 3)) {
      FadeBase(ws, 9);
      co_await rt.DoEvents();
      // The wobble can carry a point on a large screen past 32767 points:
      // the coordinate then stays at 32767 rather than overflowing, which
      // would end the program. Such a point is far beyond the drawing margin.
      const double angle = static_cast<float>(ws.Mode * ws.DegToRad);
      ws.PosX = Round16(ws.PosX + ws.PosX * 0.1 * std::sin(angle));
      ws.PosY = Round16(ws.PosY + ws.PosY * 0.1 * std::cos(angle));
      ws.Size = static_cast<float>(Distance16(ws.AuxX, ws.AuxY, ws.PosX, ws.PosY) / 20.0 + 1);
      LiftRingColour(ws, ws.Size);
      // A point past the drawing margin (right or bottom, sizes read anew
      // on every pass) ends the burst; the sweep goes on moving it.
      const auto past_margin = [&] { return rt.ScaleWidth() - 10 < ws.PosX || rt.ScaleHeight() - 10 < ws.PosY; };
      co_await RingStack(rt, ws, 32, 8, past_margin, [&](Colour c, float r) {
        if (ws.Shape == 0) {
          rt.Circle(ws.PosX + r / 5, ws.PosY + r / 5, r, c);
        } else {
          rt.Line(ws.AuxX - r, ws.AuxY - r, ws.PosX + r, ws.PosY + r, c);
        }
      });
    }
  }
}

}  // namespace tamaro
