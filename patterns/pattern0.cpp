// Pattern 0: 401 balls (or stacks of squares) scattered around a random
// centre; a ball's size grows with its distance from the centre and a place
// is taken with a chance that falls with the square of that size, so small
// balls crowd the centre and large ones thin out around it.
#include "patterns/patterns.h"

namespace tamaro {

Task Pattern0(RunTime& rt, WorkState& ws) {
  ws.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
  ws.AuxY = Round16(rt.Rnd() * rt.Height() / 20);
  DrawSubMode(rt, ws);
  rt.SetDrawWidth(3);
  // One run in five draws with the merge pen: overlapping balls brighten.
  rt.SetDrawMode(rt.Rnd() * 10 > 8 ? kMergePen : kCopyPen);

  for (ws.Mode = 0; ws.Mode <= 400; ws.Mode = Add16(ws.Mode, 1)) {
    // Candidates until one is taken; one near the centre always is.
    for (;;) {
      co_await rt.DoEvents();
      ws.PosX = Round16(rt.Rnd() * rt.Width() / 20);
      ws.PosY = Round16(rt.Rnd() * rt.Height() / 20);
      ws.Size = static_cast<float>(Distance16(ws.AuxX, ws.AuxY, ws.PosX, ws.PosY) / 6.0 + 2);
      const float u = rt.Rnd();
      if (!(u * ws.Size > 30 / ws.Size)) break;
    }
    ws.Red = Round16((rt.Rnd() * 255 + 50) + ws.Size);
    ws.Green = (rt.Rnd() * 255 + 50) + ws.Size;
    ws.Blue = (rt.Rnd() * 255 + 50) + ws.Size;

    co_await RingStack(rt, ws, 128, 2, kNoOtherEnd, [&](Colour c, float r) {
      if (ws.Shape == 0) {
        rt.Circle(ws.PosX + r / 5, ws.PosY + r / 5, r, c);
      } else {
        rt.Box(ws.PosX - r, ws.PosY - r, ws.PosX + r, ws.PosY + r, c);
      }
    });
  }
}

}  // namespace tamaro
