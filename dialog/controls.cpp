#include "dialog/controls.h"

#include <algorithm>
#include <cmath>

namespace tamaro::dialog {

const Control* Find(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name) return &c;
  return nullptr;
}

// Departure: the text box ends with the frame, not 120 twips past the
// dialog's right edge, where its right-aligned text would be cut off.
Place PlaceOf(const Control& control) {
  Place place{control.left, control.top, control.width, control.height};
  const Control* frame = Find("Frame1");
  const int right_edge = frame->left + frame->width;
  if (place.left + place.width > right_edge) place.width = std::max(0, right_edge - place.left);
  return place;
}

float PixelsToTwips(int pixels, double dpi) { return static_cast<float>(pixels * 1440.0 / dpi); }

int DevicePixels(double twips, double dpi, double dpr) {
  return std::max(1, static_cast<int>(std::lround(TwipsToPixels(twips, dpi) * dpr)));
}

PixelRect PixelsOf(const Control& control, double dpi) {
  const Place at = PlaceOf(control);
  const int x = TwipsToPixels(at.left, dpi), y = TwipsToPixels(at.top, dpi);
  return PixelRect{x, y, TwipsToPixels(at.left + at.width, dpi) - x, TwipsToPixels(at.top + at.height, dpi) - y};
}

Font FontOf(const Control& control) { return control.font.points > 0 ? control.font : kDefaultFont; }

}  // namespace tamaro::dialog
