// Pattern 0: 401 balls (or stacks of squares) scattered around a random
// centre; a ball's size grows with its distance from the centre and a place
// is taken with a chance that falls with the square of that size, so small
// balls crowd the centre and large ones thin out around it.
#include "patterns/patterns.h"

namespace tamaro {

Task Pattern0(RunTime& rt, WorkState& work) {
  work.AuxX = Round16(rt.Rnd() * rt.Width() / 20);
  work.AuxY = Round16(rt.Rnd() * rt.Height() / 20);
  DrawSubMode(rt, work);
  rt.SetDrawWidth(3);
  // One run in five draws with the merge pen: overlapping balls brighten.
  rt.SetDrawMode(rt.Rnd() * 10 > 8 ? kMergePen : kCopyPen);

  for (work.Mode = 0; work.Mode <= 400; work.Mode = Add16(work.Mode, 1)) {
    // Candidates until one is taken; one near the centre always is.
    for (;;) {
      co_await rt.DoEvents();
      work.PosX = Round16(rt.Rnd() * rt.Width() / 20);
      work.PosY = Round16(rt.Rnd() * rt.Height() / 20);
      work.Size = static_cast<float>(Distance16(work.AuxX, work.AuxY, work.PosX, work.PosY) / 6.0 + 2);
      const float u = rt.Rnd();
      if (!(u * work.Size > 30 / work.Size)) break;
    }
    work.Red = Round16((rt.Rnd() * 255 + 50) + work.Size);
    work.Green = (rt.Rnd() * 255 + 50) + work.Size;
    work.Blue = (rt.Rnd() * 255 + 50) + work.Size;

    co_await RingStack(rt, work, 128, 2, kNoOtherEnd, [&](Colour c, float r) {
      if (work.Shape == 0) {
        rt.Circle(work.PosX + r / 5, work.PosY + r / 5, r, c);
      } else {
        rt.Box(work.PosX - r, work.PosY - r, work.PosX + r, work.PosY + r, c);
      }
    });
  }
}

}  // namespace tamaro
