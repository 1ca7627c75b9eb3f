// A rectangle of a surface as a canvas takes it: bytes red, green, blue,
// alpha, row by row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/surface.h"

namespace tamaro::web {

// `count` pixels (0xFFRRGGBB) as opaque bytes from `out` on.
inline void PixelsToRgba(const std::uint32_t* pixels, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i, out += 4) {
    const std::uint32_t p = pixels[i];
    out[0] = static_cast<std::uint8_t>(p >> 16), out[1] = static_cast<std::uint8_t>(p >> 8);
    out[2] = static_cast<std::uint8_t>(p), out[3] = 255;
  }
}

// The part of `area` inside the surface, its pixels into `rgba`; empty when
// nothing of it is inside.
inline Rect ToRgba(const Surface& surface, const Rect& area, std::vector<std::uint8_t>& rgba) {
  const Rect r = area.ClippedTo(surface.width(), surface.height());
  if (r.empty()) return Rect{};
  const std::size_t width = std::size_t(r.x1 - r.x0);
  rgba.resize(width * std::size_t(r.y1 - r.y0) * 4);
  for (int y = r.y0; y < r.y1; ++y)
    PixelsToRgba(surface.pixels() + std::size_t(y) * std::size_t(surface.width()) + std::size_t(r.x0), width,
                 rgba.data() + std::size_t(y - r.y0) * width * 4);
  return r;
}

}  // namespace tamaro::web
