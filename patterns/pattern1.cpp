// Pattern 1: 51 points each swing through a loop of 35 steps, stringing a
// chain of bursts (growing circles, or squares with their mirror images)
// wherever the point is inside the window widened by 10 points a side.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern1(RunTime& rt, WorkState& ws) {
  ws.AuxX = Round16(rt.Rnd() * rt.ScaleWidth());
  ws.AuxY = Round16(rt.Rnd() * rt.ScaleHeight());
  DrawSubMode(rt, ws);
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(6);

  for (ws.OuterCount = 0; ws.OuterCount <= 50; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.PosX = Round16(rt.Rnd() * rt.ScaleWidth());
    ws.PosY = Round16(rt.Rnd() * rt.ScaleHeight());
    ws.BaseRed = Round16(rt.Rnd() * 255 + 150);
    ws.BaseGreen = rt.Rnd() * 255 + 150;
    ws.BaseBlue = rt.Rnd() * 255 + 150;
    for (ws.Mode = -90; ws.Mode <= 250; ws.Mode = Add16(ws.Mode, 10)) {
      FadeBase(ws, 4);
      co_await rt.DoEvents();
      const double angle = static_cast<float>(ws.Mode * ws.DegToRad);
      ws.PosX = Round16(ws.PosX + ws.PosX * 0.1 * std::sin(angle));
      ws.PosY = Round16(ws.PosY + ws.PosY * 0.1 * std::cos(angle));
      if (!InBand(rt, ws.PosX, ws.PosY)) continue;  // no mark outside the band
      ws.Size = static_cast<float>(Distance16(ws.AuxX, ws.AuxY, ws.PosX, ws.PosY) / 20.0 + 1);
      LiftRingColour(ws, 2 * ws.Size);

      const float burst_end = ws.Size, burst_step = ws.Size / 32;
      for (ws.InnerCount = 1; ws.InnerCount <= burst_end; ws.InnerCount += burst_step) {
        co_await rt.DoEvents();
        Fade(ws.Red, 8);
        Fade(ws.Green, 8.0f);
        // Blue starts again at 20 instead of going out, so late elements
        // keep a faint blue; the burst ends when red and green are spent
        // and blue has just started again.
        ws.Blue -= 8;
        if (ws.Blue < 1) ws.Blue = 20;
        if (ws.Red == 0 && ws.Green == 0 && ws.Blue == 20) break;
        rt.HideCursor(ws);
        const Colour c = RingColour(ws);
        const float r = ws.InnerCount, x = ws.PosX, y = ws.PosY;
        if (ws.Shape == 0) {
          rt.Circle(x + r / 5, y + r / 5, r, c);
        } else {
          rt.Box(x, y, x + r, y + r, c);
          rt.Box(y, x, y + r, x + r, c);
        }
      }
    }
  }
}

}  // namespace tamaro
