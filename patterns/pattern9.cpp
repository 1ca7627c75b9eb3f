// Pattern 9: 401 strings of nine balls (or nine stacks of squares), each
// string bending along a curve from a random start angle; a ball grows with
// its distance from one random origin.
#include <cmath>
#include <cstdlib>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern9(RunTime& rt, WorkState& work) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, work);
  work.OriginX = Round16(rt.Rnd() * rt.ScaleWidth());
  work.OriginY = Round16(rt.Rnd() * rt.ScaleHeight());

  for (work.OuterCount = 0; work.OuterCount <= 400; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.PosX = Round16(rt.Rnd() * rt.ScaleWidth());
    work.PosY = Round16(rt.Rnd() * rt.ScaleHeight());
    work.BaseRed = Round16(rt.Rnd() * 255 + 150);
    work.BaseGreen = rt.Rnd() * 255 + 50;
    work.BaseBlue = rt.Rnd() * 255 + 50;
    work.Phase = rt.Rnd() * -180;
    const Int16 end_angle = Round16(work.Phase + 260);
    work.Mode = Round16(work.Phase);

    while (work.Mode <= end_angle) {  // nine steps, 30 degrees apart
      co_await rt.DoEvents();
      const double angle = work.Mode * static_cast<double>(work.DegToRad);
      work.PosX = Round16(work.PosX + work.Mode * std::sin(angle) / 20);
      work.PosY = Round16(work.PosY + work.Mode * std::cos(angle) / 20);
      if (work.PosX < 0) work.PosX = Add16(work.PosX, 30);
      if (work.PosX > rt.ScaleWidth()) work.PosX = 0;
      if (work.PosY < 0) work.PosY = Add16(work.PosY, 30);
      if (work.PosY > rt.ScaleHeight()) work.PosY = 0;
      const Int16 distance = Add16(Abs16(Sub16(work.OriginY, work.PosY)), Abs16(Sub16(work.OriginX, work.PosX)));
      work.Size = static_cast<float>(distance / 40.0 + 5);
      LiftRingColour(work, 2 * work.Size);

      // The ring loop runs to its end: once the colour is spent its rings
      // are black and cut into what lies beneath. That is part of the look.
      const float ring_end = work.Size, ring_step = work.Size / 32;
      for (work.InnerCount = 1; work.InnerCount <= ring_end; work.InnerCount += ring_step) {
        co_await rt.DoEvents();
        Fade(work.Red, 8);
        Fade(work.Green, 8);
        Fade(work.Blue, 8);
        rt.HideCursor(work);
        const Colour c = RGB(work.Red, Round16(work.Green), Round16(work.Blue));
        const float r = work.InnerCount;
        if (work.Shape == 0) {
          rt.Circle(work.PosX + r / 4, work.PosY + r / 4, r, c);
        } else {
          // Both corners lie on the diagonal y = x: a square centred on it.
          rt.Box(work.PosX - r, work.PosX - r, work.PosY + r, work.PosY + r, c);
        }
      }
      work.Mode = Add16(work.Mode, 30);
    }
  }
}

}  // namespace tamaro
