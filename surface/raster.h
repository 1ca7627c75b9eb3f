// What the drawing files share, and nothing else does: the pen as the
// rasterizer takes it, the one way to choose a pen's drawing loop, the one
// span writer, and integer square roots. Internal to the surface.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "surface/surface.h"

namespace tamaro::raster {

// Device coordinates are kept within +-2^29 pixels, so that doubled
// coordinates and their squares stay inside 64-bit integers. Anything that
// far out lies thousands of screens away from the window.
inline constexpr double kFar = 536870912.0;

template <class Int>
Int ISqrt(Int n) {  // largest s with s*s <= n, n >= 0
  auto s = static_cast<Int>(std::sqrt(static_cast<double>(n)));
  while (s > 0 && s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

// Runs a drawing loop built for one pen: the or pen reads each pixel
// before it writes, the copy pen only writes. Every drawing loop is chosen
// here, once per call, never per pixel.
template <class Rows>
inline void WithPen(bool merge, Rows&& rows) {
  if (merge)
    rows(std::true_type{});
  else
    rows(std::false_type{});
}

// Four pixels at any address, read and written as pixels, not as bytes: the
// compiler then knows the picture's memory holds none of the drawing's
// own variables and keeps them in registers across the stores.
typedef std::uint32_t Four __attribute__((vector_size(16), aligned(4)));
inline Four Load4(const std::uint32_t* p) { return *reinterpret_cast<const Four*>(p); }
inline void Store4(std::uint32_t* p, Four v) { *reinterpret_cast<Four*>(p) = v; }

// The span writer: n pixels from p in one pen. Spans of rings and lines are short. Four to twelve pixels go as four
// stores of four pixels each at offsets 0, t, n - 4 - t and n - 4 (t half
// of n - 4): they overlap, and or-ing a pixel twice is or-ing it once, so
// both pens take the same four stores and no branch on the length.
template <bool Merge>
__attribute__((always_inline)) inline void FillSpan(std::uint32_t* p, std::int64_t n, std::uint32_t colour) {
  const Four c = {colour, colour, colour, colour};
  if (n < 4) {  // one to three pixels: three stores, some of them the same
    if (n <= 0) return;
    if constexpr (Merge) {
      p[0] |= colour, p[n >> 1] |= colour, p[n - 1] |= colour;
    } else {
      p[0] = colour, p[n >> 1] = colour, p[n - 1] = colour;
    }
    return;
  }
  if (n <= 12) {
    const std::int64_t t = (n - 4) >> 1;
    std::uint32_t *const a = p, *const b = p + t, *const d = p + n - 4 - t, *const e = p + n - 4;
    Four va = c, vb = c, vd = c, ve = c;
    if constexpr (Merge) {  // all read before any is written
      va = Load4(a);
      vb = Load4(b);
      vd = Load4(d);
      ve = Load4(e);
      va |= c, vb |= c, vd |= c, ve |= c;
    }
    Store4(a, va);
    Store4(b, vb);
    Store4(d, vd);
    Store4(e, ve);
    return;
  }
  std::int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Four v = c;
    if constexpr (Merge) {
      v = Load4(p + i);
      v |= c;
    }
    Store4(p + i, v);
  }
  for (; i < n; ++i) p[i] = Merge ? p[i] | colour : colour;
}

}  // namespace tamaro::raster

namespace tamaro {

// A stroke of w device pixels covers the pixel offsets lo..hi across its path
// (w = 4: -2..1; w = 3: -1..1). In doubled coordinates the path of an even
// stroke runs half a pixel up and left of the pixel centres, offset e = 1.
struct Surface::Pen {
  std::uint32_t colour;
  bool merge;
  int w, lo, hi, e;
};

inline void Surface::Written::Add(std::int64_t y0_, std::int64_t y1_, std::int64_t x0_, std::int64_t x1_) {
  Add(y0_, y1_, x0_, x1_, std::uint64_t(y1_ - y0_ + 1) * std::uint64_t(x1_ - x0_ + 1));
}

inline void Surface::Written::Add(std::int64_t y0_, std::int64_t y1_, std::int64_t x0_, std::int64_t x1_,
                                  std::uint64_t count) {
  x0 = std::min(x0, x0_);
  x1 = std::max(x1, x1_);
  y0 = std::min(y0, y0_);
  y1 = std::max(y1, y1_);
  pixels += count;
}

}  // namespace tamaro
