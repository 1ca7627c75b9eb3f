#include "engine/fade_out.h"

namespace tamaro {

Task FadeOut(RunTime& rt, WorkState& work) {
  rt.SetDrawWidth(6);
  rt.SetDrawMode(kMergePen);
  work.BaseRed = Round16(rt.Rnd() * 255 + 50);
  work.BaseGreen = rt.Rnd() * 255 + 50;
  work.BaseBlue = rt.Rnd() * 255 + 50;
  work.Mode = Round16(rt.ScaleHeight());
  while (work.Mode >= 0) {
    co_await rt.DoEvents();
    co_await rt.DoEvents();
    Fade(work.BaseRed, 1);
    Fade(work.BaseGreen, 1);
    Fade(work.BaseBlue, 1);
    // The band has zero height and runs to Width, twenty times the window's
    // width in points, far past the right edge: a band DrawWidth pixels thick.
    rt.FilledBox(0, work.Mode, rt.Width(), work.Mode, RGB(work.BaseRed, Round16(work.BaseGreen), Round16(work.BaseBlue)));
    rt.Circle(rt.ScaleWidth() / 2, rt.ScaleHeight() / 2, work.Mode,
              RGB(work.BaseRed, Round16(work.BaseGreen), Round16(work.BaseBlue)));
    work.Mode = Sub16(work.Mode, 2);
  }
}

}  // namespace tamaro
