// Pattern 7: 21 spirals of about ten turns beside random anchors, a ball (or
// two mirrored box outlines) at every point, growing outwards.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern7(RunTime& rt, WorkState& work) {
  rt.SetDrawWidth(3);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, work);

  for (work.OuterCount = 0; work.OuterCount <= 20; work.OuterCount += 1) {
    co_await rt.DoEvents();
    work.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
    work.AuxY = Round16(rt.Rnd() * rt.Height() / 20);
    work.BaseRed = Round16(rt.Rnd() * 255 + 250);
    work.BaseGreen = rt.Rnd() * 255 + 250;
    work.BaseBlue = rt.Rnd() * 255 + 250;
    work.Size = 1;
    // Phase is whatever pattern 9 left (0 when no pattern has set it): it
    // shifts where every spiral ends.
    const Int16 end_angle = Round16(work.Phase + 3600);
    const Int16 step = Round16(rt.Rnd() * 10 + 10);

    for (work.Mode = 10; work.Mode <= end_angle; work.Mode = Add16(work.Mode, step)) {
      FadeBase(work, 2);
      co_await rt.DoEvents();
      const double angle = work.Mode * static_cast<double>(work.DegToRad);
      work.PosX = Round16(work.AuxX + 2 * work.Size + std::sin(angle) * work.Mode / 10);
      work.PosY = Round16(work.AuxY + 2 * work.Size + std::cos(angle) * work.Mode / 10);
      work.Size = static_cast<float>(Distance16(work.AuxX, work.AuxY, work.PosX, work.PosY) / 15.0 + 1);
      LiftRingColour(work, work.Size);
      // An off-screen point ends the stack; the next step starts afresh
      // from the anchor.
      co_await RingStack(rt, work, 32, 8, [&] { return MoveOntoEdgeIfOff(rt, work); }, [&](Colour c, float r) {
        const float x = work.PosX, y = work.PosY;
        if (work.Shape == 0) {
          rt.Circle(x + r / 5, y + r / 5, r, c);
        } else {
          rt.Box(x - r / 2, y - r / 2, x + r, y + r, c);
          rt.Box(y - r / 2, x - r / 2, y + r, x + r, c);
        }
      });
    }
  }
}

}  // namespace tamaro
