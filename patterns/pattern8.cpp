// Pattern 8: one point moves from a random origin in 31 passes of 31 steps,
// leaving a ball at four places derived from it, or five stacks of squares:
// a pyramid seen from above. The ball grows with the distance from the origin.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern8(RunTime& rt, WorkState& ws) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, ws);
  ws.OriginX = Round16(rt.Rnd() * rt.ScaleWidth());
  ws.OriginY = Round16(rt.Rnd() * rt.ScaleHeight());
  ws.DirX = 1;
  ws.DirY = 1.7f;
  ws.PosX = ws.OriginX;
  ws.PosY = ws.OriginY;

  for (ws.OuterCount = 0; ws.OuterCount <= 30; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.BaseRed = Round16(rt.Rnd() * 255 + 200);
    ws.BaseGreen = rt.Rnd() * 255 + 200;
    ws.BaseBlue = rt.Rnd() * 255 + 200;
    for (ws.Mode = 0; ws.Mode <= 30; ws.Mode = Add16(ws.Mode, 1)) {
      FadeBase(ws, 9);
      co_await rt.DoEvents();
      // The move uses the Size of the previous step: on the pattern's very
      // first step, whatever the block before left (0 after start-up).
      const double angle = ws.Mode * static_cast<double>(ws.DegToRad);
      ws.PosX = Round16(ws.PosX + std::sin(angle) * ws.DirX * ws.Size / 1.5);
      ws.PosY = Round16(ws.PosY + std::cos(angle) * ws.DirY * ws.Size / 1.5);
      if (ws.PosX < 0) ws.DirX = 1;
      if (ws.PosX > rt.ScaleWidth()) ws.DirX = -1;
      if (ws.PosY < 0) ws.DirY = 1;
      if (ws.PosY > rt.ScaleHeight()) ws.DirY = -1;
      ws.Size = static_cast<float>(Distance16(ws.OriginX, ws.OriginY, ws.PosX, ws.PosY) / 20.0 + 10);
      LiftRingColour(ws, 2 * ws.Size);

      // No early end: spent rings draw black, as the pattern always has.
      const float ring_end = ws.Size, ring_step = ws.Size / 32;
      for (ws.InnerCount = 1; ws.InnerCount <= ring_end; ws.InnerCount += ring_step) {
        co_await rt.DoEvents();
        FadeRing(ws, 8);
        rt.HideCursor(ws);
        const Colour c = RingColour(ws);
        const float r = ws.InnerCount, x = ws.PosX, y = ws.PosY;
        if (ws.Shape == 0) {
          const auto mirrored = static_cast<float>(1.2 * ws.PosY);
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
