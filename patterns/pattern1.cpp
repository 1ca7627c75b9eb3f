// Pattern 1: 51 points each swing through a loop of 35 steps, stringing a
// chain of bursts (growing circles, or squares with their mirror images)
// wherever the point is inside the window widened by 10 points a side.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern1(RunTime& rt, WorkState& work) {
  work.AuxX = Round16(rt.Rnd() * rt.ScaleWidth());
  work.AuxY = Round16(rt.Rnd() * rt.ScaleHeight());
  DrawSubMode(rt, work);
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(6);

  for (work.OuterCount = 0; work.OuterCount <= 50; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.PosX = Round16(rt.Rnd() * rt.ScaleWidth());
    work.PosY = Round16(rt.Rnd() * rt.ScaleHeight());
    work.BaseRed = Round16(rt.Rnd() * 255 + 150);
    work.BaseGreen = rt.Rnd() * 255 + 150;
    work.BaseBlue = rt.Rnd() * 255 + 150;
    for (work.Mode = -90; work.Mode <= 250; work.Mode = Add16(work.Mode, 10)) {
      FadeBase(work, 4);
      co_await rt.DoEvents();
      const double angle = static_cast<float>(work.Mode * work.DegToRad);
      work.PosX = Round16(work.PosX + work.PosX * 0.1 * std::sin(angle));
      work.PosY = Round16(work.PosY + work.PosY * 0.1 * std::cos(angle));
      if (!InBand(rt, work.PosX, work.PosY)) continue;  // no mark outside the band
      work.Size = static_cast<float>(Distance16(work.AuxX, work.AuxY, work.PosX, work.PosY) / 20.0 + 1);
      LiftRingColour(work, 2 * work.Size);

      const float burst_end = work.Size, burst_step = work.Size / 32;
      for (work.InnerCount = 1; work.InnerCount <= burst_end; work.InnerCount += burst_step) {
        co_await rt.DoEvents();
        Fade(work.Red, 8);
        Fade(work.Green, 8.0f);
        // Blue starts again at 20 instead of going out, so late elements
        // keep a faint blue; the burst ends when red and green are spent
        // and blue has just started again.
        work.Blue -= 8;
        if (work.Blue < 1) work.Blue = 20;
        if (work.Red == 0 && work.Green == 0 && work.Blue == 20) break;
        rt.HideCursor(work);
        const Colour c = RingColour(work);
        const float r = work.InnerCount, x = work.PosX, y = work.PosY;
        if (work.Shape == 0) {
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
