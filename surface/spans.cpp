// Spans and what they wrote. Every shape writes its pixels as spans of
// rows (through raster::FillSpan, in the pen's loop) and notes them in a
// Written; when the call is done, Commit counts the pixels once and marks
// their bounds changed once. Rings mark their own pieces and only count.
#include <algorithm>

#include "surface/raster.h"

namespace tamaro {

// Pixels x0..x1 of rows y0..y1 (any values: what lies off the picture is
// dropped) in the pen's colour.
void Surface::Band(std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1, const Pen& pen,
                   Written& written) {
  // The bounds are 64-bit and inclusive, a span's, and may lie far off the
  // picture: they are clipped here, in 64 bits.
  y0 = std::max<std::int64_t>(y0, 0);
  y1 = std::min<std::int64_t>(y1, height_ - 1);
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, width_ - 1);
  if (x0 > x1 || y0 > y1) return;
  const std::size_t stride = std::size_t(width_);
  std::uint32_t* line = pixels_.data() + std::size_t(y0) * stride + std::size_t(x0);
  raster::WithPen(pen.merge, [&](auto merge) {
    for (std::int64_t y = y0; y <= y1; ++y, line += stride)
      raster::FillSpan<decltype(merge)::value>(line, x1 - x0 + 1, pen.colour);
  });
  written.Add(y0, y1, x0, x1);
}

void Surface::Wrote(std::uint64_t pixels, const Pen& pen) {
  pixels_written_ += pixels;
  if (pen.merge) merged_pixels_written_ += pixels;
}

void Surface::Commit(const Written& written, const Pen& pen) {
  if (written.pixels == 0) return;
  Wrote(written.pixels, pen);
  Changed(Rect{static_cast<int>(written.x0), static_cast<int>(written.y0), static_cast<int>(written.x1) + 1,
               static_cast<int>(written.y1) + 1});
}

}  // namespace tamaro
