// The pattern titles as the saver's own text code draws them (Qt, in the
// saver window's italic font), and the hint's label (in the hint's bold
// font), baked into the page at the display densities it is most often shown
// at: a browser's text would not match the native saver's pixels.
// tamaro-web-titles writes the table; the web front-end's Print hooks draw
// from it in the colour asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "surface/surface.h"

namespace tamaro::web {

struct BakedText {
  std::string_view text;  // UTF-8
  int dpi;                // the display's DPI times its pixel ratio
  int line_height;        // what the text hook says: the line's height
  int advance;            //   and the text's advance, in pixels
  int x, y, width, height;  // the drawn pixels' box, from the text position
  // The drawn pixels' coverage (0 to 255; the green of the text drawn in the
  // title colour on black), row by row, with runs of untouched pixels as a 0
  // byte and the run's length (1 to 255).
  std::string_view coverage;
};

std::span<const BakedText> BakedTitles();

// The surface's Print hook from the table: the nearest density's text in
// the colour asked for, over what is there (an unknown text draws nothing
// but still moves the text position a line).
TextHook BakedTextHook();

}  // namespace tamaro::web
