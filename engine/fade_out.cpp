#include "engine/fade_out.h"

namespace tamaro {

Task FadeOut(RunTime& rt, WorkState& ws) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kMergePen);
  ws.BaseRed = Round16(rt.Rnd() * 255 + 50);
  ws.BaseGreen = rt.Rnd() * 255 + 50;
  ws.BaseBlue = rt.Rnd() * 255 + 50;
  ws.Mode = Round16(rt.ScaleHeight());
  while (ws.Mode >= 0) {
    co_await rt.DoEvents();
    co_await rt.DoEvents();
    Fade(ws.BaseRed, 1);
    Fade(ws.BaseGreen, 1);
    Fade(ws.BaseBlue, 1);
    // The band has zero height and runs to Width, twenty times the window's
    // width in points, far past the right edge: a band DrawWidth pixels thick.
    rt.FilledBox(0, ws.Mode, rt.Width(), ws.Mode, RGB(ws.BaseRed, Round16(ws.BaseGreen), Round16(ws.BaseBlue)));
    rt.Circle(rt.ScaleWidth() / 2, rt.ScaleHeight() / 2, ws.Mode,
              RGB(ws.BaseRed, Round16(ws.BaseGreen), Round16(ws.BaseBlue)));
    ws.Mode = Sub16(ws.Mode, 2);
  }
}

}  // namespace tamaro
