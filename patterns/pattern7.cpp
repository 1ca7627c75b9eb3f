// Pattern 7: 21 spirals of about ten turns beside random anchors, a ball (or
// two mirrored box outlines) at every point, growing outwards.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern7(RunTime& rt, WorkState& ws) {
  rt.SetDrawWidth(3);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, ws);

  for (ws.OuterCount = 0; ws.OuterCount <= 20; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
    ws.AuxY = Round16(rt.Rnd() * rt.Height() / 20);
    ws.BaseRed = Round16(rt.Rnd() * 255 + 250);
    ws.BaseGreen = rt.Rnd() * 255 + 250;
    ws.BaseBlue = rt.Rnd() * 255 + 250;
    ws.Size = 1;
    // Phase is whatever pattern 9 left (0 when no pattern has set it): it
    // shifts where every spiral ends.
    const Int16 end_angle = Round16(ws.Phase + 3600);
    const Int16 step = Round16(rt.Rnd() * 10 + 10);

    for (ws.Mode = 10; ws.Mode <= end_angle; ws.Mode = Add16(ws.Mode, step)) {
      FadeBase(ws, 2);
      co_await rt.DoEvents();
      const double angle = ws.Mode * static_cast<double>(ws.DegToRad);
      ws.PosX = Round16(ws.AuxX + 2 * ws.Size + std::sin(angle) * ws.Mode / 10);
      ws.PosY = Round16(ws.AuxY + 2 * ws.Size + std::cos(angle) * ws.Mode / 10);
      ws.Size = static_cast<float>(Distance16(ws.AuxX, ws.AuxY, ws.PosX, ws.PosY) / 15.0 + 1);
      LiftRingColour(ws, ws.Size);
      // An off-screen point ends the stack; the next step starts afresh
      // from the anchor.
      co_await RingStack(rt, ws, 32, 8, [&] { return MoveOntoEdgeIfOff(rt, ws); }, [&](Colour c, float r) {
        const float x = ws.PosX, y = ws.PosY;
        if (ws.Shape == 0) {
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
