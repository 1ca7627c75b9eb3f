// Rings: the pixels whose centres lie at a distance d from the centre with
// r - w/2 <= d < r + w/2. In doubled coordinates U = 2(x - cx) + e,
// V = 2(y - cy) + e (e = 1 for an even stroke, whose centre falls between
// pixels) a pixel belongs when (2r - w)^2 <= U^2 + V^2 < (2r + w)^2. Each row
// gives the half extents of the outer and the inner edge, mirrored to the
// four quadrants; small rings keep them in a table.
#include <algorithm>
#include <cmath>
#include <utility>

#include "surface/raster.h"

namespace tamaro {

using raster::FillSpan;
using raster::ISqrt;
using raster::kFar;

namespace {

constexpr int kRingTableMaxRadius = 1024;
constexpr int kRingCacheMaxRadius = 256;
constexpr int kRingTableMaxWidth = 64;
constexpr std::size_t kRingCacheSlots = 1024;
constexpr std::int64_t kRingPiecesFrom = 32;  // rows from the centre

// Largest k >= 0 with (2k + e)^2 < t, or -1 when there is none.
std::int64_t HalfExtent(std::int64_t t, int e) {
  if (t <= std::int64_t{e} * e) return -1;
  return (ISqrt(t - 1) - e) / 2;
}

}  // namespace

std::size_t Surface::RingCacheSlots() { return kRingCacheSlots; }

void Surface::Circle(float x, float y, float radius, Colour c) {
  std::int64_t cx, cy;
  if (!ToPixel(x, cx) || !ToPixel(y, cy)) return;
  double r = std::abs(static_cast<double>(radius)) * units_to_px_;
  if (!std::isfinite(r)) return;
  Ring(cx, cy, static_cast<std::int64_t>(std::floor(std::min(r, kFar) + 0.5)), MakePen(c));
}

// The pixels whose centres lie at a distance d from the centre with
// r - w/2 <= d < r + w/2. In doubled coordinates U = 2k + e, V = 2j + e a
// pixel belongs when (2r - w)^2 <= U^2 + V^2 < (2r + w)^2. Each row offset j
// gives the half extents of the outer and inner edge, mirrored to the four
// quadrants. Small rings keep them in a table, and a ring wholly on the
// picture is filled straight from it; others work out only the rows that are
// on the window.
const Surface::RingTable& Surface::RingTableFor(std::int64_t r, const Pen& pen) {
  // Large rings are drawn once each (a fade-out's shrinking ring): their
  // table is made in one place, over and over, and not kept.
  auto& slot = r <= kRingCacheMaxRadius ? ring_cache_[std::size_t(r * 61 + pen.w) % kRingCacheSlots] : ring_scratch_;
  if (slot && slot->radius == r && slot->width == pen.w) return *slot;
  if (!slot) slot = std::make_unique<RingTable>();
  const std::int64_t ro = 2 * r + pen.w, ri = std::max<std::int64_t>(2 * r - pen.w, 0);
  const std::int64_t jmax = (ro - 1 - pen.e) / 2;
  slot->radius = r;
  slot->width = pen.w;
  slot->rows.resize(std::size_t(jmax) + 1);
  slot->pixels = 0;
  for (std::int64_t j = 0; j <= jmax; ++j) {
    const std::int64_t v = 2 * j + pen.e;
    const std::int64_t a = HalfExtent(ro * ro - v * v, pen.e), b = HalfExtent(ri * ri - v * v, pen.e);
    slot->rows[std::size_t(j)] = RingRow{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)};
    const std::uint64_t in_row = a < 0 ? 0 : std::uint64_t(2 * (a - b));  // both halves
    const std::uint64_t mirrored = (pen.e == 0 && j == 0) ? 1 : 2;        // rows below and above
    slot->pixels += in_row * mirrored - (pen.e == 0 && b < 0 && a >= 0 ? mirrored : 0);
  }
  return *slot;
}

template <bool Merge>
void Surface::WholeRing(std::int64_t cx, std::int64_t cy, const RingTable& table, const Pen& pen) {
  const int e = pen.e;
  auto fill = [colour = pen.colour](std::uint32_t* p, std::int64_t n) { FillSpan<Merge>(p, n, colour); };
  const std::size_t stride = std::size_t(width_);
  std::uint32_t* centre = pixels_.data() + std::size_t(cy) * stride + std::size_t(cx);
  const std::size_t rows = table.rows.size();
  for (std::size_t j = 0; j < rows; ++j) {
    const std::int64_t a = table.rows[j].outer, b = table.rows[j].inner;
    if (a < 0) break;  // outer extents only shrink from here
    std::uint32_t* below = centre + j * stride;
    std::uint32_t* above = centre - (j + std::size_t(e)) * stride;
    {
      // Rows are far apart in memory: ask for the rows ahead early (the
      // merge pen above all, which reads before it writes).
      constexpr std::size_t kAhead = 6;
      if (j + kAhead < rows) {
        const std::int64_t ahead = table.rows[j + kAhead].outer;
        if (ahead >= 0) {
          __builtin_prefetch(below + kAhead * stride - ahead - e, 1);
          __builtin_prefetch(below + kAhead * stride + ahead, 1);
          __builtin_prefetch(above - kAhead * stride - ahead - e, 1);
          __builtin_prefetch(above - kAhead * stride + ahead, 1);
        }
      }
    }
    const bool twice = !(e == 0 && j == 0);
    if (b < 0) {
      fill(below - a - e, 2 * a + 1 + e);
      if (twice) fill(above - a - e, 2 * a + 1 + e);
    } else {
      fill(below - a - e, a - b);
      fill(below + b + 1, a - b);
      if (twice) {
        fill(above - a - e, a - b);
        fill(above + b + 1, a - b);
      }
    }
  }
  Wrote(table.pixels, pen);
}

void Surface::Ring(std::int64_t cx, std::int64_t cy, std::int64_t r, const Pen& pen) {
  const int e = pen.e;
  const std::int64_t ro = 2 * r + pen.w, ri = std::max<std::int64_t>(2 * r - pen.w, 0);
  const std::int64_t jmax = (ro - 1 - e) / 2;
  const std::int64_t left = cx - jmax - e, right = cx + jmax, top = cy - jmax - e, bottom = cy + jmax;
  if (right < 0 || left >= width_ || bottom < 0 || top >= height_) return;

  const bool small = r <= kRingTableMaxRadius && pen.w <= kRingTableMaxWidth;
  const RingTable* table = small ? &RingTableFor(r, pen) : nullptr;
  // Half extents of the outer and the inner edge in row j from the centre.
  auto extents = [&](std::int64_t j) -> std::pair<std::int64_t, std::int64_t> {
    if (table) return {table->rows[std::size_t(j)].outer, table->rows[std::size_t(j)].inner};
    const std::int64_t v = 2 * j + e;
    return {HalfExtent(ro * ro - v * v, e), HalfExtent(ri * ri - v * v, e)};
  };
  // Rows j of the lower half (y = cy + j) and of the upper half
  // (y = cy - j - e; for an odd stroke, row j = 0 is the centre row, drawn
  // with the upper half) that lie on the picture.
  const std::int64_t below0 = std::max<std::int64_t>(0, -cy), below1 = std::min<std::int64_t>(jmax, height_ - 1 - cy);
  const std::int64_t above0 = std::max<std::int64_t>(e == 0 ? 1 : 0, cy - e - (height_ - 1)),
                     above1 = std::min<std::int64_t>(jmax, cy - e);
  // What changed: a small ring as its square; a large one as the pieces of
  // three bands of rows in each half (from the centre row to about 30
  // degrees, to about 60, and the rest), each piece from the ring's widest
  // to the hole's narrowest row of its band on the picture, so that neither
  // the hole nor the corners of the square go to the display.
  auto mark_changed = [&] {
    auto mark = [&](std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1) {
      MarkChanged(Rect{int(std::clamp<std::int64_t>(x0, 0, width_)), int(std::clamp<std::int64_t>(y0, 0, height_)),
                       int(std::clamp<std::int64_t>(x1 + 1, 0, width_)),
                       int(std::clamp<std::int64_t>(y1 + 1, 0, height_))});
    };
    if (jmax < kRingPiecesFrom) {
      mark(top, bottom, left, right);
      return;
    }
    const std::int64_t j1 = jmax / 2, j2 = jmax * 7 / 8;
    for (const auto& [band0, band1] : {std::pair{std::int64_t{0}, j1}, std::pair{j1 + 1, j2}, std::pair{j2 + 1, jmax}})
      for (const bool lower : {true, false}) {
        const std::int64_t from = std::max(band0, lower ? below0 : above0);
        const std::int64_t to = std::min(band1, lower ? below1 : above1);
        if (from > to) continue;
        const std::int64_t a = extents(from).first, b = extents(to).second;
        if (a < 0) continue;
        const std::int64_t y0 = lower ? cy + from : cy - to - e, y1 = lower ? cy + to : cy - from - e;
        if (b < 0) {
          mark(y0, y1, cx - a - e, cx + a);
        } else {
          mark(y0, y1, cx - a - e, cx - b - 1 - e);
          mark(y0, y1, cx + b + 1, cx + a);
        }
      }
  };

  if (table && left >= 0 && top >= 0 && right < width_ && bottom < height_) {
    raster::WithPen(pen.merge, [&](auto merge) { WholeRing<decltype(merge)::value>(cx, cy, *table, pen); });
    mark_changed();
    return;
  }

  Written written;
  auto row = [&](std::int64_t y, std::int64_t j) {
    const auto [a, b] = extents(j);
    if (a < 0) return;
    if (b < 0) {
      Band(y, y, cx - a - e, cx + a, pen, written);
    } else {
      Band(y, y, cx - a - e, cx - b - 1 - e, pen, written);
      Band(y, y, cx + b + 1, cx + a, pen, written);
    }
  };
  for (std::int64_t j = below0; j <= below1; ++j) row(cy + j, j);
  for (std::int64_t j = above0; j <= above1; ++j) row(cy - j - e, j);
  if (written.pixels == 0) return;
  Wrote(written.pixels, pen);
  mark_changed();
}

}  // namespace tamaro
