#include "dialog/icon.h"

#include <algorithm>

namespace tamaro::dialog {

void DrawIcon(Surface& surface) {
  surface.Cls();
  const float size = surface.ScaleWidth();
  // A ball as the patterns draw it: rings growing from a bright core, the
  // centre sliding down and right as they grow, the colour darkening. The
  // largest ring is centred on the icon.
  const float radius = size * 0.46f;
  surface.SetDrawWidth(std::max(2, static_cast<int>(size / 16)));
  float r = 330, g = 250, b = 120;
  for (float k = 1; k <= radius; k += radius / 32) {
    r -= 7;
    g -= 6;
    b -= 3;
    const float centre = size / 2 - (radius - k) / 5;
    surface.Circle(centre, centre, k, RGB(Round16(r), Round16(g), Round16(b)));
  }
}

}  // namespace tamaro::dialog
