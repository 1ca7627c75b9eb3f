// A rectangle of a surface as a canvas takes it: bytes red, green, blue,
// alpha, row by row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/surface.h"

namespace tamaro::web {

// The part of `area` inside the surface, its pixels into `rgba`; empty when
// nothing of it is inside.
inline Rect ToRgba(const Surface& surface, const Rect& area, std::vector<std::uint8_t>& rgba) {
  const Rect r = area.ClippedTo(surface.width(), surface.height());
  if (r.empty()) return Rect{};
  rgba.resize(std::size_t(r.x1 - r.x0) * std::size_t(r.y1 - r.y0) * 4);
  std::uint8_t* out = rgba.data();
  for (int y = r.y0; y < r.y1; ++y) {
    const std::uint32_t* row = surface.pixels() + std::size_t(y) * std::size_t(surface.width());
    for (int x = r.x0; x < r.x1; ++x, out += 4) {
      const std::uint32_t p = row[x];
      out[0] = static_cast<std::uint8_t>(p >> 16), out[1] = static_cast<std::uint8_t>(p >> 8);
      out[2] = static_cast<std::uint8_t>(p), out[3] = 255;
    }
  }
  return r;
}

}  // namespace tamaro::web
