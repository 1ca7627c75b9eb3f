#include "dialog/icon.h"

namespace tamaro::dialog {

void DrawIcon(Surface& surface) {
  surface.Cls();
  const float size = surface.ScaleWidth();
  // A ball as the patterns draw it: rings growing from a bright core, the
  // centre sliding up and left as the rings grow, the colour darkening.
  const float radius = size * 0.42f;
  surface.SetDrawWidth(std::max(2, static_cast<int>(size / 16)));
  float r = 330, g = 250, b = 120;
  for (float k = 1; k <= radius; k += radius / 32) {
    r -= 7;
    g -= 6;
    b -= 3;
    const float slide = (radius - k) / 4;
    surface.Circle(size / 2 - radius / 8 + slide - size * 0.06f, size / 2 - radius / 8 + slide - size * 0.06f, k,
                   RGB(Round16(r), Round16(g), Round16(b)));
  }
}

}  // namespace tamaro::dialog
