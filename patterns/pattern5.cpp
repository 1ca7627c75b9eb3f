// Pattern 5: 51 chains of points that climb from below a random anchor to
// far above it, swinging left and right with a swing that narrows near the
// anchor's height; a ball (or a wedge of horizontal lines) at every point on
// the screen.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern5(RunTime& rt, WorkState& ws) {
  rt.SetDrawWidth(3);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, ws);

  for (ws.OuterCount = 0; ws.OuterCount <= 50; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
    ws.AuxY = Round16(rt.Rnd() * rt.Height() / 20 + rt.ScaleHeight() / 3);
    ws.BaseRed = Round16(rt.Rnd() * 255 + 250);
    ws.BaseGreen = rt.Rnd() * 255 + 250;
    ws.BaseBlue = rt.Rnd() * 255 + 250;
    ws.Size = 1;
    const Int16 angle_end = Sub16(ws.AuxY, 5000);
    const Int16 angle_step = Round16(-20 - rt.Rnd() * 20);

    for (ws.Mode = Add16(ws.AuxY, 500); ws.Mode >= angle_end; ws.Mode = Add16(ws.Mode, angle_step)) {
      FadeBase(ws, 2);
      co_await rt.DoEvents();
      const double swing = std::sin(ws.Mode * static_cast<double>(ws.DegToRad)) * ws.Mode / 30;
      ws.PosX = Round16(ws.AuxX + ws.Size / 0.5 + swing);
      ws.PosY = Round16(ws.AuxY + ws.Size / 0.5 + ws.Mode / 10.0);
      ws.Size = static_cast<float>(Distance16(ws.AuxX, ws.AuxY, ws.PosX, ws.PosY) / 15.0 + 1);
      LiftRingColour(ws, ws.Size);
      // An off-screen point ends the stack; the next point starts afresh
      // from the anchor.
      co_await RingStack(rt, ws, 32, 8, [&] { return MoveOntoEdgeIfOff(rt, ws); }, [&](Colour c, float r) {
        if (ws.Shape == 0) {
          rt.Circle(ws.PosX + r / 5, ws.PosY + r / 5, r, c);
        } else {
          rt.Line(ws.PosX + r, ws.PosY - r, ws.PosX - r, ws.PosY - r, c);
        }
      });
    }
  }
}

}  // namespace tamaro
