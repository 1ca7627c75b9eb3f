/*
 * Turns a text request into pixels on the caller's surface. The hook picks the entry with the same
 * text and the nearest DPI, walks its run-length coded coverage once, and blends the touched
 * pixels into what is already there. It captures nothing, so each call depends only on the request
 * and the table.
 */
#include "platform/web/titles.h"

#include <cmath>
#include <cstdlib>

namespace tamaro::web {
namespace {

#include "platform/web/titles_data.inc"

// The text's colour over the picture by the pixel's coverage (0 to 255):
// on black, the colour times the coverage.
std::uint32_t Blend(std::uint32_t under, Colour colour, std::uint32_t coverage) {
  std::uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t a = under >> shift & 0xFF, b = colour >> shift & 0xFF;
    // The 127 rounds to nearest: 100 under 200 at coverage 128 gives 38427 / 255 = 150. Coverage
    // 255 gives the colour exactly.
    out |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

std::span<const BakedText> BakedTitles() { return kBakedTitles; }

TextHook BakedTextHook() {
  return [](const TextRequest& req) {
    const int dpi = static_cast<int>(std::lround(req.pixels_per_point * 72.0));
    const BakedText* best = nullptr;
    // On a tie the earlier entry stays, as the comparison is strict.
    for (const BakedText& t : kBakedTitles)
      if (t.text == req.text && (!best || std::abs(t.dpi - dpi) < std::abs(best->dpi - dpi))) best = &t;
    if (!best) {
      const int line = static_cast<int>(std::lround(req.pixels_per_point * 13));
      return TextResult{line, Rect{}};
    }
    // Pixels in the table's order, untouched runs skipped.
    std::size_t at = 0;
    int i = 0;
    const int count = best->width * best->height;
    while (i < count && at < best->coverage.size()) {
      const auto g = static_cast<std::uint8_t>(best->coverage[at++]);
      if (g == 0) {
        // A run may cross row ends, since i counts through the whole box.
        i += at < best->coverage.size() ? static_cast<std::uint8_t>(best->coverage[at++]) : 0;
        continue;
      }
      // In a box 10 wide, i = 25 is column 5 of row 2. Pixels off the surface are dropped but
      // still counted.
      const int px = req.x + best->x + i % best->width, py = req.y + best->y + i / best->width;
      if (px >= 0 && py >= 0 && px < req.width && py < req.height) {
        std::uint32_t& p = req.pixels[std::size_t(py) * std::size_t(req.width) + std::size_t(px)];
        p = Blend(p, req.colour, g);
      }
      ++i;
    }
    return TextResult{best->line_height,
                      Rect{req.x, req.y, req.x + best->advance, req.y + best->line_height}};
  };
}

}  // namespace tamaro::web
