#include "dialog/controls.h"

#include <algorithm>
#include <cmath>

namespace tamaro::dialog {

const Control* Find(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name) return &c;
  return nullptr;
}

Place PlaceOf(const Control& control) {
  Place place{control.left, control.top, control.width, control.height};
  const Control* frame = Find("Frame1");
  const int right_edge = frame->left + frame->width;
  if (place.left + place.width > right_edge) place.width = std::max(0, right_edge - place.left);
  return place;
}

int TwipsToPixels(double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

}  // namespace tamaro::dialog
