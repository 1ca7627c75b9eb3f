// Pattern 5: 51 chains of points that climb from below a random anchor to
// far above it, swinging left and right with a swing that narrows near the
// anchor's height; a ball (or a wedge of horizontal lines) at every point on
// the screen.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern5(RunTime& rt, WorkState& work) {
  rt.SetDrawWidth(3);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, work);

  for (work.OuterCount = 0; work.OuterCount <= 50; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
    work.AuxY = Round16(rt.Rnd() * rt.Height() / 20 + rt.ScaleHeight() / 3);
    work.BaseRed = Round16(rt.Rnd() * 255 + 250);
    work.BaseGreen = rt.Rnd() * 255 + 250;
    work.BaseBlue = rt.Rnd() * 255 + 250;
    work.Size = 1;
    const Int16 angle_end = Sub16(work.AuxY, 5000);
    const Int16 angle_step = Round16(-20 - rt.Rnd() * 20);

    for (work.Mode = Add16(work.AuxY, 500); work.Mode >= angle_end; work.Mode = Add16(work.Mode, angle_step)) {
      FadeBase(work, 2);
      co_await rt.DoEvents();
      const double swing = std::sin(work.Mode * static_cast<double>(work.DegToRad)) * work.Mode / 30;
      work.PosX = Round16(work.AuxX + work.Size / 0.5 + swing);
      work.PosY = Round16(work.AuxY + work.Size / 0.5 + work.Mode / 10.0);
      work.Size = static_cast<float>(Distance16(work.AuxX, work.AuxY, work.PosX, work.PosY) / 15.0 + 1);
      LiftRingColour(work, work.Size);
      // An off-screen point ends the stack; the next point starts afresh
      // from the anchor.
      co_await RingStack(rt, work, 32, 8, [&] { return MoveOntoEdgeIfOff(rt, work); }, [&](Colour c, float r) {
        if (work.Shape == 0) {
          rt.Circle(work.PosX + r / 5, work.PosY + r / 5, r, c);
        } else {
          rt.Line(work.PosX + r, work.PosY - r, work.PosX - r, work.PosY - r, c);
        }
      });
    }
  }
}

}  // namespace tamaro
