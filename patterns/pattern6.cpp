// Pattern 6: a point wanders in a jittery walk that turns back at the edges,
// leaving a ball (or a box pair spanning its last two places, with its mirror
// image) whose size grows with the distance from where the walk began.
#include "patterns/patterns.h"

namespace tamaro {

Task Pattern6(RunTime& rt, WorkState& ws) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, ws);
  ws.OriginX = Round16(rt.Rnd() * rt.Width() / 20);
  ws.OriginY = Round16(rt.Rnd() * rt.Height() / 20);
  ws.DirX = 1;
  ws.DirY = 1;
  ws.PosX = ws.OriginX;
  ws.PosY = ws.OriginY;
  ws.AuxX = ws.OriginX;
  ws.AuxY = ws.OriginY;

  for (ws.OuterCount = 0; ws.OuterCount <= 40; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.BaseRed = Round16(rt.Rnd() * 255 + 50);
    ws.BaseGreen = rt.Rnd() * 255 + 50;
    ws.BaseBlue = rt.Rnd() * 255 + 50;
    for (ws.Mode = 0; ws.Mode <= 30; ws.Mode = Add16(ws.Mode, 1)) {
      co_await rt.DoEvents();
      // The drift uses the Size of the previous mark: on the pattern's very
      // first step, whatever the block before left (0 after start-up).
      ws.PosX = Round16(ws.PosX + ws.DirX * (ws.Size / 1.5f) + (15 - rt.Rnd() * 40));
      ws.PosY = Round16(ws.PosY + ws.DirY * (ws.Size / 1.5f) + (15 - rt.Rnd() * 40));
      BounceOffEdges(rt, ws, 0);  // the edges themselves are inside
      ws.Size = static_cast<float>(Distance16(ws.OriginX, ws.OriginY, ws.PosX, ws.PosY) / 15.0 + 2);
      LiftRingColour(ws, 2 * ws.Size);
      co_await RingStack(rt, ws, 42, 7, kNoOtherEnd, [&](Colour c, float r) {
        if (ws.Shape == 0) {
          rt.Circle(ws.PosX + r / 4, ws.PosY + r / 4, r, c);
        } else {
          rt.Box(ws.AuxX - r, ws.AuxY - r, ws.PosX + r, ws.PosY + r, c);
          rt.Box(ws.AuxY - r, ws.AuxX - r, ws.PosY + r, ws.PosX + r, c);
        }
      });
      ws.AuxX = ws.PosX;
      ws.AuxY = ws.PosY;
    }
  }
}

}  // namespace tamaro
