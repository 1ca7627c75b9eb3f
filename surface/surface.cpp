// The surface: its picture and units, its pens, clearing, text through the
// front-end's hook, and boxes. A box outline is the band of rows above its
// hole, the two sides beside the hole, and the band below; a filled box is
// one band. A coordinate maps to the pixel whose centre is nearest
// (floor(v * pixels per unit + 0.5)), and a stroke of w pixels covers the
// offsets lo..hi across its path (raster.h). Lines are in lines.cpp, rings
// in rings.cpp, spans and what they wrote in spans.cpp, what changed in
// changed_region.cpp.
#include "surface/surface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "surface/raster.h"

namespace tamaro {

using raster::kFar;

Surface::Surface(int width, int height, ScaleUnit unit, double dpi, double dpr, std::uint32_t* pixels)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      points_to_px_(dpi / 72.0 * dpr),
      dpr_(dpr),
      ring_cache_(RingCacheSlots()) {
  twips_to_px_ = dpi / 1440.0 * dpr;
  units_to_px_ = unit == ScaleUnit::Points ? points_to_px_ : twips_to_px_;
  const std::size_t count = std::size_t(width_) * std::size_t(height_);
  if (pixels) {
    pixels_ = std::span<std::uint32_t>(pixels, count);
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
  } else {
    owned_.assign(count, 0xFF000000u);
    pixels_ = owned_;
  }
}

Surface::Surface(int width, int height, ScaleUnit unit, double dpi, double dpr)
    : Surface(width, height, unit, dpi, dpr, nullptr) {}

void Surface::MovePixels(std::uint32_t* pixels) {
  if (!owned_.empty() || !pixels) return;  // its own memory stays its own
  pixels_ = std::span<std::uint32_t>(pixels, pixels_.size());
}

void Surface::SetDrawMode(int mode) { draw_mode_ = mode; }

void Surface::SetDrawWidth(int width) {
  draw_width_ = std::clamp(width, 1, kInt16Max);
  device_width_ = std::max(1, static_cast<int>(std::lround(draw_width_ * dpr_)));
}

Surface::Pen Surface::MakePen(Colour c) const {
  int w = device_width_;
  return Pen{0xFF000000u | c, draw_mode_ == kMergePen, w, -(w / 2), w - 1 - w / 2, w % 2 == 0 ? 1 : 0};
}

bool Surface::ToPixel(float v, std::int64_t& out) const {
  double p = static_cast<double>(v) * units_to_px_;
  if (!std::isfinite(p)) return false;
  p = std::clamp(p, -kFar, kFar) + 0.5;
  out = static_cast<std::int64_t>(p);  // floor: toward zero, then down for negatives
  if (static_cast<double>(out) > p) --out;
  return true;
}

bool Surface::ToPixels(float x1, float y1, float x2, float y2, Corners& c) const {
  return ToPixel(x1, c.ax) && ToPixel(y1, c.ay) && ToPixel(x2, c.bx) && ToPixel(y2, c.by);
}

void Surface::Cls() {
  std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u | back_colour);
  pixels_written_ += pixels_.size();
  text_x_ = text_y_ = 0;
  changed_.Clear();
  pending_ = Rect{0, 0, width_, height_};
}

void Surface::ClearRect(const Rect& r) {
  const Rect c = r.ClippedTo(width_, height_);
  if (c.empty()) return;
  for (int y = c.y0; y < c.y1; ++y) {
    auto row = pixels_.begin() + std::ptrdiff_t(y) * width_;
    std::fill(row + c.x0, row + c.x1, 0xFF000000u | back_colour);
  }
  Changed(c);
}

void Surface::Print(std::string_view text) {
  if (text_hook_ && !pixels_.empty()) {
    TextResult r = text_hook_(
        TextRequest{pixels_.data(), width_, height_, text_x_, text_y_, text, fore_colour, points_to_px_});
    MarkChanged(r.changed);
    text_y_ = static_cast<int>(std::min<std::int64_t>(std::int64_t{text_y_} + r.line_height, kInt16Max * 64));
  }
  text_x_ = 0;
}

void Surface::Box(float x1, float y1, float x2, float y2, Colour c) {
  Corners k;
  if (!ToPixels(x1, y1, x2, y2, k)) return;
  auto [ax, ay, bx, by] = k;
  const Pen pen = MakePen(c);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  // Outer edge of the stroke, and the hole it leaves inside.
  std::int64_t ox0 = ax + pen.lo, ox1 = bx + pen.hi, oy0 = ay + pen.lo, oy1 = by + pen.hi;
  std::int64_t ix0 = ax + pen.hi + 1, ix1 = bx + pen.lo - 1, iy0 = ay + pen.hi + 1, iy1 = by + pen.lo - 1;
  bool hole = ix0 <= ix1 && iy0 <= iy1;
  // Top edge, the sides beside the hole, bottom edge: each a band of rows.
  Written written;
  if (!hole) {
    Band(oy0, oy1, ox0, ox1, pen, written);
  } else {
    Band(oy0, iy0 - 1, ox0, ox1, pen, written);
    // The two sides beside the hole, row by row.
    const std::int64_t top = std::max<std::int64_t>(iy0, 0), bottom = std::min<std::int64_t>(iy1, height_ - 1);
    const std::int64_t l0 = std::max<std::int64_t>(ox0, 0), l1 = std::min<std::int64_t>(ix0 - 1, width_ - 1);
    const std::int64_t r0 = std::max<std::int64_t>(ix1 + 1, 0), r1 = std::min<std::int64_t>(ox1, width_ - 1);
    const bool left = l0 <= l1, right = r0 <= r1;
    if (top <= bottom && (left || right)) {
      const std::size_t stride = std::size_t(width_);
      std::uint32_t* line = pixels_.data() + std::size_t(top) * stride;
      raster::WithPen(pen.merge, [&](auto merge) {
        constexpr bool kMerge = decltype(merge)::value;
        for (std::int64_t y = top; y <= bottom; ++y, line += stride) {
          if (left) raster::FillSpan<kMerge>(line + l0, l1 - l0 + 1, pen.colour);
          if (right) raster::FillSpan<kMerge>(line + r0, r1 - r0 + 1, pen.colour);
        }
      });
      if (left) written.Add(top, bottom, l0, l1);
      if (right) written.Add(top, bottom, r0, r1);
    }
    Band(iy1 + 1, oy1, ox0, ox1, pen, written);
  }
  Commit(written, pen);
}

void Surface::FilledBox(float x1, float y1, float x2, float y2, Colour c) {
  Corners k;
  if (!ToPixels(x1, y1, x2, y2, k)) return;
  auto [ax, ay, bx, by] = k;
  const Pen pen = MakePen(c);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  Written written;
  Band(ay + pen.lo, by + pen.hi, ax + pen.lo, bx + pen.hi, pen, written);
  Commit(written, pen);
}

}  // namespace tamaro
