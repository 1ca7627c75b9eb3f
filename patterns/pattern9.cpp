// Pattern 9: 401 strings of nine balls (or nine stacks of squares), each
// string bending along a curve from a random start angle; a ball grows with
// its distance from one random origin.
#include <cmath>
#include <cstdlib>

#include "patterns/patterns.h"

namespace tamaro {

Task Pattern9(RunTime& rt, WorkState& ws) {
  rt.SetDrawMode(kCopyPen);
  rt.SetDrawWidth(4);
  DrawSubMode(rt, ws);
  ws.OriginX = Round16(rt.Rnd() * rt.ScaleWidth());
  ws.OriginY = Round16(rt.Rnd() * rt.ScaleHeight());

  for (ws.OuterCount = 0; ws.OuterCount <= 400; ws.OuterCount += 1) {
    co_await rt.DoEvents();
    ws.PosX = Round16(rt.Rnd() * rt.ScaleWidth());
    ws.PosY = Round16(rt.Rnd() * rt.ScaleHeight());
    ws.BaseRed = Round16(rt.Rnd() * 255 + 150);
    ws.BaseGreen = rt.Rnd() * 255 + 50;
    ws.BaseBlue = rt.Rnd() * 255 + 50;
    ws.Phase = rt.Rnd() * -180;
    const Int16 end_angle = Round16(ws.Phase + 260);
    ws.Mode = Round16(ws.Phase);

    while (ws.Mode <= end_angle) {  // nine steps, 30 degrees apart
      co_await rt.DoEvents();
      const double angle = ws.Mode * static_cast<double>(ws.DegToRad);
      ws.PosX = Round16(ws.PosX + ws.Mode * std::sin(angle) / 20);
      ws.PosY = Round16(ws.PosY + ws.Mode * std::cos(angle) / 20);
      if (ws.PosX < 0) ws.PosX = Add16(ws.PosX, 30);
      if (ws.PosX > rt.ScaleWidth()) ws.PosX = 0;
      if (ws.PosY < 0) ws.PosY = Add16(ws.PosY, 30);
      if (ws.PosY > rt.ScaleHeight()) ws.PosY = 0;
      const Int16 distance = Add16(Abs16(Sub16(ws.OriginY, ws.PosY)), Abs16(Sub16(ws.OriginX, ws.PosX)));
      ws.Size = static_cast<float>(distance / 40.0 + 5);
      LiftRingColour(ws, 2 * ws.Size);

      // The ring loop runs to its end: once the colour is spent its rings
      // are black and cut into what lies beneath. That is part of the look.
      const float ring_end = ws.Size, ring_step = ws.Size / 32;
      for (ws.InnerCount = 1; ws.InnerCount <= ring_end; ws.InnerCount += ring_step) {
        co_await rt.DoEvents();
        Fade(ws.Red, 8);
        Fade(ws.Green, 8);
        Fade(ws.Blue, 8);
        rt.HideCursor(ws);
        const Colour c = RGB(ws.Red, Round16(ws.Green), Round16(ws.Blue));
        const float r = ws.InnerCount;
        if (ws.Shape == 0) {
          rt.Circle(ws.PosX + r / 4, ws.PosY + r / 4, r, c);
        } else {
          // Both corners lie on the diagonal y = x: a square centred on it.
          rt.Box(ws.PosX - r, ws.PosX - r, ws.PosY + r, ws.PosY + r, c);
        }
      }
      ws.Mode = Add16(ws.Mode, 30);
    }
  }
}

}  // namespace tamaro
