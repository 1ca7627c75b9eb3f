// Lines. A line of DrawWidth 1 is one pixel per column (per row for a steep
// line), each the nearest pixel to the exact path. A thicker line is the
// pixels whose centres lie closer than w/2 to the segment between its ends:
// a capsule, with round ends; flat and upright ones take one span a row
// from the end discs' table. Every test is on integers, so strokes are exact.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "surface/raster.h"

namespace tamaro {

using raster::FillSpan;
using raster::WithPen;
using raster::ISqrt;
using raster::kFar;

namespace {

constexpr int kCapTableMaxWidth = 64;

}  // namespace

void Surface::Line(float x1, float y1, float x2, float y2, Colour c) {
  Corners k;
  if (!ToPixels(x1, y1, x2, y2, k)) return;
  const Pen pen = MakePen(c);
  if (pen.w == 1)
    ThinLine(k.ax, k.ay, k.bx, k.by, pen);
  else
    ThickLine(k.ax, k.ay, k.bx, k.by, pen);
}

// One pixel per column (or per row, for steep lines), each at the nearest
// pixel to the exact path. Only the visible columns are visited.
void Surface::ThinLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen) {
  bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const std::int64_t major_limit = (steep ? height_ : width_) - 1;
  const std::int64_t minor_limit = (steep ? width_ : height_) - 1;
  std::int64_t dx = bx - ax, dy = by - ay;
  std::int64_t x0 = std::max<std::int64_t>(ax, 0), x1 = std::min(bx, major_limit);
  if (dy != 0 && x0 <= x1) {
    // Narrow the columns to those whose pixel can lie on the window.
    double xa = double(ax) + (-1.0 - double(ay)) * double(dx) / double(dy);
    double xb = double(ax) + (double(minor_limit) + 1.0 - double(ay)) * double(dx) / double(dy);
    if (xa > xb) std::swap(xa, xb);
    x0 = std::max<std::int64_t>(x0, static_cast<std::int64_t>(std::max(std::floor(xa), -kFar)) - 1);
    x1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(std::min(std::ceil(xb), kFar)) + 1);
  }
  Written written;
  for (std::int64_t x = x0; x <= x1; ++x) {
    std::int64_t y = ay;
    if (dx != 0) {
      std::int64_t num = 2 * (x - ax) * dy + dx, den = 2 * dx;  // round half up
      std::int64_t q = num / den;
      if ((num % den != 0) && (num < 0)) --q;
      y += q;
    }
    if (y < 0 || y > minor_limit) continue;
    if (steep)
      Band(x, x, y, y, pen, written);
    else
      Band(y, y, x, x, pen, written);
  }
  Commit(written, pen);
}

// The pixels whose centres lie closer than w/2 to the segment: a capsule,
// so the line has round ends. In doubled coordinates (X = 2x, Y = 2y, the
// ends P and Q, D = Q - P, L = |D|^2) a pixel belongs when it lies within w
// of P or of Q, or when both
//   v = Dy (X - Px) - Dx (Y - Py), with |v| <= K, K the largest integer below w |D|,
//   u = Dx (X - Px) + Dy (Y - Py), with 0 <= u <= L.
// Every test is on integers, so the stroke is exact. Along a row each bound
// on x is a whole-number quotient that moves by a fixed amount from one row
// to the next: four such walks give the band between the sides and the ends,
// and the rows within w of an end add that end's disc. Visible rows only.
namespace {

__extension__ typedef __int128 Int128;

template <class Int>
Int FloorDiv(Int n, Int d) {  // d > 0
  Int q = n / d;
  if (n % d < 0) --q;
  return q;
}

// floor((a + b * row) / c) for row = row0, row0 + 1, ..., with c > 0.
template <class Int>
struct FloorWalk {
  Int q = 0, r = 0, bq = 0, br = 0, c = 1;
  FloorWalk() = default;
  FloorWalk(Int a, Int b, Int c_, std::int64_t row0) : c(c_) {
    const Int n = a + b * Int{row0};
    q = FloorDiv(n, c);
    r = n - q * c;
    bq = FloorDiv(b, c);
    br = b - bq * c;
  }
  void Step() { Step(q, r, bq, br, c); }
  // One row on for a walk held elsewhere (in locals, which stay in registers).
  static void Step(Int& q, Int& r, Int bq, Int br, Int c) {
    q += bq;
    r += br;
    const bool carry = r >= c;
    r -= carry ? c : Int{0};
    q += carry;
  }
  void Advance(std::int64_t rows) {
    q += bq * Int{rows};
    r += br * Int{rows};
    const Int carry = FloorDiv(r, c);
    q += carry;
    r -= carry * c;
  }
};

// The rows where a + b * row <= 0, narrowing [first, last].
template <class Int>
void RowsAtMostZero(Int a, Int b, std::int64_t& first, std::int64_t& last) {
  if (b > 0) {
    last = std::min(last, static_cast<std::int64_t>(std::clamp<Int>(FloorDiv<Int>(-a, b), first - 1, last)));
  } else if (b < 0) {
    first = std::max(first, static_cast<std::int64_t>(std::clamp<Int>(-FloorDiv<Int>(-a, -b), first, last + 1)));
  } else if (a > 0) {
    last = first - 1;
  }
}

// The pixels (rows or columns) whose doubled coordinate lies closer than w
// to the doubled range lo..hi: the rows a stroke between them covers.
std::pair<std::int64_t, std::int64_t> Covered(std::int64_t lo, std::int64_t hi, std::int64_t w) {
  return {FloorDiv(lo - w, std::int64_t{2}) + 1, FloorDiv(hi + w + 1, std::int64_t{2}) - 1};
}

// Half the width of an end disc's row t (doubled) from its centre: the
// largest m with m^2 < w^2 - t^2, from the table where there is one.
struct EndDisc {
  const std::int32_t* table;
  std::int64_t w;
  std::int64_t operator()(std::int64_t t) const { return table ? table[t] : ISqrt(w * w - t * t - 1); }
};

// The middle rows of a line wholly on the picture, `pairs` of them from
// `line` down, each with its mirror image (x mirrored through `mirror_x`)
// from `line + (pairs - 1) * stride`'s mirror up: only the two side walks
// bound them, and they share one step. The walks end one row past the last.
// Returns the pixels written.
template <bool Merge, class Int>
[[gnu::noinline]] std::uint64_t MiddleRows(std::uint32_t* line, std::uint32_t* mirror_x, std::size_t stride,
                                           std::int64_t pairs, FloorWalk<Int>& lower, FloorWalk<Int>& upper,
                                           std::uint32_t colour) {
  Int lq = lower.q, lr = lower.r, hq = upper.q, hr = upper.r;
  const Int bq = lower.bq, br = lower.br, c = lower.c;
  std::uint64_t pixels = 0;
  for (std::int64_t i = 0; i < pairs; ++i, line += stride, mirror_x -= stride) {
    const auto lo = static_cast<std::int64_t>(lq), hi = static_cast<std::int64_t>(hq);
    const std::int64_t n = hi - lo + 1;
    if (n > 0) {
      FillSpan<Merge>(line + lo, n, colour);
      FillSpan<Merge>(mirror_x - hi, n, colour);
      pixels += 2 * std::uint64_t(n);
    }
    FloorWalk<Int>::Step(lq, lr, bq, br, c);
    FloorWalk<Int>::Step(hq, hr, bq, br, c);
  }
  lower.q = lq, lower.r = lr, upper.q = hq, upper.r = hr;
  return pixels;
}

}  // namespace

void Surface::ThickLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen) {
  // Lines on and near the picture fit 64-bit arithmetic; far-off ones, which
  // only cross it, take 128 bits.
  constexpr std::int64_t kNear = std::int64_t{1} << 18;
  const bool near = std::max({std::llabs(ax), std::llabs(ay), std::llabs(bx), std::llabs(by)}) < kNear && pen.w <= 1024;
  if (near && (ax == bx || ay == by) && pen.w <= kCapTableMaxWidth)
    AxisLine(ax, ay, bx, by, pen);
  else if (near)
    ThickLineIn<std::int64_t>(ax, ay, bx, by, pen);
  else
    ThickLineIn<Int128>(ax, ay, bx, by, pen);
}

// Half widths of the end discs' rows: the largest m with m^2 < w^2 - t^2.
const std::vector<std::int32_t>& Surface::CapRowsFor(int w) {
  if (cap_width_ != w) {
    cap_rows_.resize(std::size_t(w));
    for (int t = 0; t < w; ++t)
      cap_rows_[std::size_t(t)] =
          static_cast<std::int32_t>(ISqrt<std::int64_t>(std::int64_t{w} * w - std::int64_t{t} * t - 1));
    cap_width_ = w;
  }
  return cap_rows_;
}

// A flat or upright line (or a dot): every row is one span, its ends the
// ends' discs or the band between them, so no walks are needed. Flat: in a
// row t (doubled) from the line, |t| < w, the discs and the band join into
// one span from the left disc's edge to the right one's. Upright: between
// the ends the band, |2x - px| < w; beyond them the nearer end's disc.
void Surface::AxisLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen) {
  const std::int64_t w = pen.w;
  const std::int64_t x0 = 2 * std::min(ax, bx) - pen.e, x1 = 2 * std::max(ax, bx) - pen.e;
  const std::int64_t y0 = 2 * std::min(ay, by) - pen.e, y1 = 2 * std::max(ay, by) - pen.e;
  const auto [first, last] = Covered(y0, y1, w);
  const std::int64_t row0 = std::max<std::int64_t>(first, 0), row1 = std::min<std::int64_t>(last, height_ - 1);
  const EndDisc disc{CapRowsFor(int(w)).data(), w};
  const std::int64_t right = width_ - 1;
  Written written;
  auto rows = [&](auto merge) {
    constexpr bool kMerge = decltype(merge)::value;
    std::uint32_t* line = pixels_.data() + std::size_t(row0) * std::size_t(width_);
    for (std::int64_t row = row0; row <= row1; ++row, line += width_) {
      const std::int64_t y = 2 * row;
      // The distance in rows (doubled) to the nearer end; 0 between them.
      const std::int64_t t = y < y0 ? y0 - y : y > y1 ? y - y1 : 0;
      if (t >= w) continue;
      const std::int64_t m = disc(t);  // the band between the ends is as wide as a disc's middle row
      const std::int64_t lo = std::max<std::int64_t>((x0 - m + 1) >> 1, 0), hi = std::min((x1 + m) >> 1, right);
      if (lo > hi) continue;
      FillSpan<kMerge>(line + lo, hi - lo + 1, pen.colour);
      written.Add(row, row, lo, hi);
    }
  };
  WithPen(pen.merge, rows);
  Commit(written, pen);
}

template <class Int>
void Surface::ThickLineIn(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen) {
  const std::int64_t w = pen.w;
  const std::int64_t px = 2 * ax - pen.e, py = 2 * ay - pen.e, qx = 2 * bx - pen.e, qy = 2 * by - pen.e;
  const auto rows_covered = Covered(std::min(py, qy), std::max(py, qy), w);
  std::int64_t row0 = rows_covered.first, row1 = rows_covered.second;
  // The capsule is its own mirror image through its middle, which falls on
  // a pixel centre or between two: pixel (x, y) belongs when pixel
  // (sx - x, sy - y) does. A line wholly on the picture works out its upper
  // half of rows only and takes the lower half from it.
  const std::int64_t sx = ax + bx - pen.e, sy = ay + by - pen.e;
  const auto columns = Covered(std::min(px, qx), std::max(px, qx), w);
  const bool whole = row0 >= 0 && row1 < height_ && columns.first >= 0 && columns.second < width_;
  row0 = std::max<std::int64_t>(row0, 0);
  row1 = std::min<std::int64_t>(row1, height_ - 1);
  if (row0 > row1) return;

  // The band between the sides and the ends: rows band0..band1, and there
  // x from the larger of two lower walks to the smaller of two upper walks.
  const Int dx = Int{qx} - px, dy = Int{qy} - py, len2 = dx * dx + dy * dy;
  std::int64_t band0 = row0, band1 = row1;
  std::array<FloorWalk<Int>, 2> lower, upper;
  if (len2 == 0) {
    band1 = band0 - 1;
  } else {
    const Int k = ISqrt<Int>(Int{w} * Int{w} * len2 - 1);
    // lo(row) <= c (2x - Px) <= hi(row), lo and hi moving by `slope` a row.
    auto bound = [&](std::size_t i, Int c, Int lo0, Int hi0, Int slope) {
      if (c < 0) {
        c = -c;
        std::swap(lo0, hi0);
        lo0 = -lo0, hi0 = -hi0, slope = -slope;
      }
      if (c == 0) {  // the same for every x: a range of rows
        RowsAtMostZero<Int>(lo0, slope, band0, band1);
        RowsAtMostZero<Int>(-hi0, -slope, band0, band1);
        lower[i] = FloorWalk<Int>(-(Int{1} << 62), 0, 1, row0);
        upper[i] = FloorWalk<Int>(Int{1} << 62, 0, 1, row0);
        return;
      }
      lower[i] = FloorWalk<Int>(lo0 + c * px + 2 * c - 1, slope, 2 * c, row0);  // ceil
      upper[i] = FloorWalk<Int>(hi0 + c * px, slope, 2 * c, row0);
    };
    bound(0, dy, -k - dx * py, k - dx * py, 2 * dx);   // |v| <= K
    bound(1, dx, dy * py, len2 + dy * py, -2 * dy);    // 0 <= u <= L
  }
  const EndDisc half{w <= kCapTableMaxWidth ? CapRowsFor(int(w)).data() : nullptr, w};
  auto disc = [&](std::int64_t t, std::int64_t cx, std::int64_t& lo, std::int64_t& hi) {
    if (t < 0) t = -t;
    if (t >= w) return;
    const std::int64_t m = half(t);
    lo = std::min(lo, (cx - m + 1) >> 1);  // |2x - cx| <= m
    hi = std::max(hi, (cx + m) >> 1);
  };

  // Rows farther than w from both ends lie between the ends' lines, away
  // from the discs: there only the sides bound the row.
  const std::int64_t middle0 = std::max({row0, band0, FloorDiv(std::min(py, qy) + w + 1, std::int64_t{2})});
  const std::int64_t middle1 = std::min({row1, band1, FloorDiv(std::max(py, qy) - w, std::int64_t{2})});
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  const std::int64_t right = width_ - 1;
  Written written;
  auto rows = [&](auto merge) {
    constexpr bool kMerge = decltype(merge)::value;
    FloorWalk<Int> side_lo = lower[0], side_hi = upper[0], end_lo = lower[1], end_hi = upper[1];
    // The span of the next row, on the picture, every walk moved on: between
    // the ends the sides alone bound it; near an end the band, then the discs.
    auto next_span = [&](std::int64_t row) __attribute__((always_inline)) {
      std::int64_t lo = kNone, hi = -kNone;
      if (row >= middle0 && row <= middle1) {
        lo = static_cast<std::int64_t>(std::max<Int>(side_lo.q, 0));
        hi = static_cast<std::int64_t>(std::min<Int>(side_hi.q, right));
        side_lo.Step();
        side_hi.Step();
        if (row == middle1) {
          end_lo.Advance(middle1 - middle0 + 1);
          end_hi.Advance(middle1 - middle0 + 1);
        }
        return std::pair{lo, hi};
      }
      if (row >= band0 && row <= band1) {
        const Int l = std::max(side_lo.q, end_lo.q), h = std::min(side_hi.q, end_hi.q);
        if (l <= h) {
          lo = static_cast<std::int64_t>(std::clamp<Int>(l, -1, Int{right} + 1));
          hi = static_cast<std::int64_t>(std::clamp<Int>(h, -1, Int{right} + 1));
        }
      }
      side_lo.Step();
      side_hi.Step();
      end_lo.Step();
      end_hi.Step();
      disc(2 * row - py, px, lo, hi);
      disc(2 * row - qy, qx, lo, hi);
      return std::pair{std::max<std::int64_t>(lo, 0), std::min(hi, right)};
    };
    const std::size_t stride = std::size_t(width_);
    const std::uint32_t colour = pen.colour;
    std::uint32_t* line = pixels_.data() + std::size_t(row0) * stride;
    if (whole) {
      // The upper half of the rows, each with its mirror image below. What
      // they wrote goes into Written once, in its bulk form, at the end:
      // the first row and the x range of the upper half give the bounds of
      // both halves (the mirror gives the rest), which a row-by-row Add,
      // comparing four bounds a row, would make 8% slower for the short
      // lines of the patterns with the copy pen.
      std::int64_t first = -1, min_x = kNone, max_x = -kNone;
      std::uint64_t pixels = 0;
      std::uint32_t* mirror = pixels_.data() + std::size_t(sy - row0) * stride;
      auto put = [&](std::int64_t row, std::int64_t lo, std::int64_t hi) __attribute__((always_inline)) {
        const std::int64_t n = hi - lo + 1;
        FillSpan<kMerge>(line + lo, n, colour);
        pixels += std::uint64_t(n);
        if (2 * row != sy) {
          FillSpan<kMerge>(mirror + (sx - hi), n, colour);
          pixels += std::uint64_t(n);
        }
        if (first < 0) first = row;
        min_x = std::min(min_x, lo);
        max_x = std::max(max_x, hi);
      };
      std::int64_t row = row0;
      for (; 2 * row <= sy && row < middle0; ++row, line += stride, mirror -= stride) {
        const auto [lo, hi] = next_span(row);
        if (lo <= hi) put(row, lo, hi);
      }
      // The middle rows reach to the centre (they are their own mirror
      // image). Only the sides bound them, and both sides move by the same
      // step: their walks are held in a few locals.
      if (2 * row <= sy) {
        // Rows above the centre with their mirror images, then the centre row.
        const std::int64_t pairs = (sy + 1) / 2 - row;
        if (pairs > 0) {
          if (first < 0) first = row;
          const auto lo0 = static_cast<std::int64_t>(side_lo.q), hi0 = static_cast<std::int64_t>(side_hi.q);
          pixels += MiddleRows<kMerge, Int>(line, mirror + sx, stride, pairs, side_lo, side_hi, colour);
          line += std::ptrdiff_t(pairs) * std::ptrdiff_t(stride);
          mirror -= std::ptrdiff_t(pairs) * std::ptrdiff_t(stride);
          row += pairs;
          const auto lo1 = static_cast<std::int64_t>(side_lo.q), hi1 = static_cast<std::int64_t>(side_hi.q);
          min_x = std::min({min_x, lo0, lo1});  // the sides move steadily one way
          max_x = std::max({max_x, hi0, hi1});
        }
        if (2 * row == sy) {
          const auto lo = static_cast<std::int64_t>(side_lo.q), hi = static_cast<std::int64_t>(side_hi.q);
          if (lo <= hi) put(row, lo, hi);
        }
      }
      if (pixels) written.Add(first, sy - first, std::min(min_x, sx - max_x), std::max(max_x, sx - min_x), pixels);
      return;
    }
    for (std::int64_t row = row0; row <= row1; ++row, line += stride) {
      const auto [lo, hi] = next_span(row);
      if (lo > hi) continue;
      FillSpan<kMerge>(line + lo, hi - lo + 1, colour);
      written.Add(row, row, lo, hi);
    }
  };
  WithPen(pen.merge, rows);
  Commit(written, pen);
}

}  // namespace tamaro
