// Patterns 2 and 3: one point zigzags over the window, bouncing with a random
// kick near the edges, leaving at every step a burst of growing circles or a
// pair of box outlines mirrored across the diagonal. Steps and bursts grow
// with the distance from a fixed origin.
#include <cmath>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern3(RunTime& rt, WorkState& ws) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kCopyPen);
  DrawSubMode(rt, ws);
  ws.OriginX = Round16(rt.Rnd() * rt.Width() / 20);
  ws.OriginY = Round16(rt.Rnd() * rt.Height() / 20);
  ws.DirX = 1;
  ws.DirY = 1;
  ws.PosX = ws.OriginX;
  ws.PosY = ws.OriginY;
  ws.AuxX = ws.OriginX;
  ws.AuxY = ws.OriginY;
  // Phase 30: short steps with a cosine jitter of 30 points; 0: long steps.
  ws.Phase = rt.Rnd() * 10 > 5 ? 30.0f : 0.0f;

  for (ws.OuterCount = 0; ws.OuterCount <= 50; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.BaseRed = Round16(rt.Rnd() * 255 + 150);
    ws.BaseGreen = rt.Rnd() * 255 + 150;
    ws.BaseBlue = rt.Rnd() * 255 + 150;
    for (ws.Mode = 0; ws.Mode <= 30; ws.Mode = Add16(ws.Mode, 1)) {
      FadeBase(ws, 6);
      co_await rt.DoEvents();
      // The move uses the Size of the previous step: on the block's very
      // first step, whatever the block before left (0 after start-up).
      if (ws.Phase == 0) {
        ws.PosX = Round16(ws.PosX + ws.Size * 1.3 * ws.DirX);
        ws.PosY = Round16(ws.PosY + ws.Size * 1.9 * ws.DirY);
      } else {
        // The jitter takes the step number itself as an angle in radians.
        ws.PosX = Round16(ws.PosX + ws.Size / 3 * ws.DirX + ws.Phase * std::cos(static_cast<double>(ws.Mode)));
        ws.PosY = Round16(ws.PosY + ws.Size / 2 * ws.DirY);
      }
      BounceOffEdges(rt, ws, 10);
      ws.Size = static_cast<float>(Distance16(ws.OriginX, ws.OriginY, ws.PosX, ws.PosY) / 20.0 + 2);
      LiftRingColour(ws, 2 * ws.Size);
      co_await RingStack(rt, ws, 64, 4, kNoOtherEnd, [&](Colour c, float r) {
        if (ws.Shape == 0) {
          rt.Circle(ws.PosX + r / 5, ws.PosY + r / 5, r, c);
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
