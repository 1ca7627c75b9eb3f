#include "dialog/controls.h"

#include <cmath>

namespace tamaro::dialog {

const Control* Find(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name) return &c;
  return nullptr;
}

int TwipsToPixels(double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

}  // namespace tamaro::dialog
