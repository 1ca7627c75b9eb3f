/*
 * Runs as a coroutine that each resume carries from one DoEvents to the next, taking its random
 * numbers in a fixed order per ball.
 */
#include "dialog/corner_animation.h"

namespace tamaro::dialog {

Task CornerBalls(RunTime& rt, float outer_width, float outer_height) {
  rt.SetDrawWidth(2);
  for (float ball = 0; ball <= 5; ball += 1) {
    co_await rt.DoEvents();
    const float x = rt.Rnd() * outer_width / 10;
    const float y = rt.Rnd() * outer_height / 10;
    const float s = (x + y) / 8 + 10;
    float r = 255 * rt.Rnd() + 150;
    float g = 255 * rt.Rnd() + 150;
    float b = 255 * rt.Rnd() + 150;
    // The 10 added to s keeps the step above zero; s = 72 steps by 3.6 and allows 20 rings, k from
    // 1 to 69.4.
    const float ring_end = s, ring_step = s / 20;
    for (float k = 1; k <= ring_end; k += ring_step) {
      co_await rt.DoEvents();
      Fade(r, 10.0f);
      Fade(g, 10.0f);
      Fade(b, 10.0f);
      if (r == 0 && g == 0 && b == 0) break;
      rt.Circle(x + k / 5, y + k / 5, k, RGB(Round16(r), Round16(g), Round16(b)));
    }
  }
}

}  // namespace tamaro::dialog
