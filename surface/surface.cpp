#include "surface/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tamaro {
namespace {

// Device coordinates are kept within +-2^29 pixels, so that doubled
// coordinates and their squares stay inside 64-bit integers. Anything that
// far out lies thousands of screens away from the window.
constexpr double kFar = 536870912.0;
constexpr int kRingTableMaxRadius = 1024;
constexpr int kRingCacheMaxRadius = 256;
constexpr int kRingTableMaxWidth = 64;
constexpr std::size_t kRingCacheSlots = 1024;
constexpr int kCapTableMaxWidth = 64;
constexpr std::int64_t kRingPiecesFrom = 32;  // rows from the centre

template <class Int>
Int ISqrt(Int n) {  // largest s with s*s <= n, n >= 0
  auto s = static_cast<Int>(std::sqrt(static_cast<double>(n)));
  while (s > 0 && s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

// Largest k >= 0 with (2k + e)^2 < t, or -1 when there is none.
std::int64_t HalfExtent(std::int64_t t, int e) {
  if (t <= std::int64_t{e} * e) return -1;
  return (ISqrt(t - 1) - e) / 2;
}

// Four pixels at any address, read and written as pixels, not as bytes: the
// compiler then knows the picture's memory holds none of the drawing's
// own variables and keeps them in registers across the stores.
typedef std::uint32_t Four __attribute__((vector_size(16), aligned(4)));
inline Four Load4(const std::uint32_t* p) { return *reinterpret_cast<const Four*>(p); }
inline void Store4(std::uint32_t* p, Four v) { *reinterpret_cast<Four*>(p) = v; }

// Runs a drawing loop built for one pen: the or pen reads each pixel
// before it writes, the copy pen only writes.
template <class Rows>
inline void WithPen(bool merge, Rows&& rows) {
  if (merge)
    rows(std::true_type{});
  else
    rows(std::false_type{});
}

// Spans of rings and lines are short. Four to twelve pixels go as four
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

}  // namespace

void Rect::Unite(const Rect& o) {
  if (o.empty()) return;
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

// A stroke of w device pixels covers the pixel offsets lo..hi across its path
// (w = 4: -2..1; w = 3: -1..1). In doubled coordinates the path of an even
// stroke runs half a pixel up and left of the pixel centres, offset e = 1.
struct Surface::Pen {
  std::uint32_t colour;
  bool merge;
  int w, lo, hi, e;
};

Surface::Surface(int width, int height, ScaleUnit unit, double dpi, double dpr, std::uint32_t* pixels)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      points_to_px_(dpi / 72.0 * dpr),
      dpr_(dpr),
      ring_cache_(kRingCacheSlots) {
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

namespace {
std::int64_t Area(const Rect& r) { return r.empty() ? 0 : std::int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }
// How much larger the rectangle around a and b is than a and b together
// (below 0 where they overlap): 0 or less, and joining them costs nothing.
std::int64_t Waste(const Rect& a, const Rect& b) {
  Rect u = a;
  u.Unite(b);
  return Area(u) - Area(a) - Area(b);
}
}  // namespace

// A new piece joins the rectangle it adds least to; it stands alone when
// every union would cover pixels neither covers, while there is room.
void ChangedRegion::Unite(const Rect& r) {
  if (r.empty()) return;
  // Most drawing lands where something changed already.
  for (std::size_t i = 0; i < count_; ++i) {
    const Rect& e = rects_[i];
    if (e.x0 <= r.x0 && e.y0 <= r.y0 && e.x1 >= r.x1 && e.y1 >= r.y1) return;
  }
  std::size_t best = 0;
  std::int64_t best_waste = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < count_; ++i) {
    const std::int64_t waste = Waste(rects_[i], r);
    if (waste < best_waste) best = i, best_waste = waste;
  }
  if (count_ == 0 || (best_waste > 0 && count_ < kMaxRects)) {
    rects_[count_++] = r;
    return;
  }
  rects_[best].Unite(r);
  // The grown rectangle may now touch others: they join it.
  for (std::size_t i = 0; i < count_;) {
    if (i != best && Waste(rects_[best], rects_[i]) <= 0) {
      rects_[best].Unite(rects_[i]);
      rects_[i] = rects_[--count_];
      if (best == count_) best = i;
      i = 0;
    } else {
      ++i;
    }
  }
}

Rect ChangedRegion::Bounds() const {
  Rect r;
  for (std::size_t i = 0; i < count_; ++i) r.Unite(rects_[i]);
  return r;
}

// Drawing mostly lands where the last drawing did (a stack of rings, a fan
// of lines from one point): while the rectangle around each new piece and
// the one before is no larger than the two together, the two join here, and
// the region sorts a piece into its list only when drawing moves elsewhere.
void Surface::Changed(const Rect& r) {
  if (r.empty()) return;
  if (Waste(pending_, r) <= 0) {
    pending_.Unite(r);
    return;
  }
  changed_.Unite(pending_);
  pending_ = r;
}

void Surface::FlushChanged() {
  changed_.Unite(pending_);
  pending_ = Rect{};
}

Rect Surface::TakeChanged() {
  FlushChanged();
  Rect r = changed_.Bounds();
  changed_.Clear();
  return r;
}

ChangedRegion Surface::TakeChangedRegion() {
  FlushChanged();
  ChangedRegion r = changed_;
  changed_.Clear();
  return r;
}

void Surface::MarkChanged(const Rect& r) {
  Rect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width_), std::min(r.y1, height_)};
  Changed(c);
}

inline void Surface::Row(std::int64_t y, std::int64_t x0, std::int64_t x1, const Pen& pen) {
  std::uint32_t* p = pixels_.data() + std::size_t(y) * std::size_t(width_) + std::size_t(x0);
  const auto n = static_cast<std::size_t>(x1 - x0 + 1);
  if (pen.merge) {
    const std::uint32_t colour = pen.colour;
    for (std::size_t i = 0; i < n; ++i) p[i] |= colour;
  } else {
    std::fill_n(p, n, pen.colour);
  }
}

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

void Surface::Band(std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1, const Pen& pen,
                   Written& written) {
  y0 = std::max<std::int64_t>(y0, 0);
  y1 = std::min<std::int64_t>(y1, height_ - 1);
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, width_ - 1);
  if (x0 > x1 || y0 > y1) return;
  for (std::int64_t y = y0; y <= y1; ++y) Row(y, x0, x1, pen);
  written.Add(y0, y1, x0, x1);
}

void Surface::Count(const Written& written, const Pen& pen) {
  pixels_written_ += written.pixels;
  if (pen.merge) merged_pixels_written_ += written.pixels;
}

void Surface::Commit(const Written& written, const Pen& pen) {
  if (written.pixels == 0) return;
  Count(written, pen);
  Changed(Rect{static_cast<int>(written.x0), static_cast<int>(written.y0), static_cast<int>(written.x1) + 1,
               static_cast<int>(written.y1) + 1});
}

void Surface::Span(std::int64_t y, std::int64_t x0, std::int64_t x1, const Pen& pen) {
  Written written;
  Band(y, y, x0, x1, pen, written);
  Commit(written, pen);
}

void Surface::FillRows(std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1, const Pen& pen) {
  Written written;
  Band(y0, y1, x0, x1, pen, written);
  Commit(written, pen);
}

void Surface::Cls() {
  std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u | back_colour);
  pixels_written_ += pixels_.size();
  text_x_ = text_y_ = 0;
  changed_.Clear();
  pending_ = Rect{0, 0, width_, height_};
}

void Surface::ClearRect(const Rect& r) {
  const Rect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width_), std::min(r.y1, height_)};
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

void Surface::Line(float x1, float y1, float x2, float y2, Colour c) {
  std::int64_t ax, ay, bx, by;
  if (!ToPixel(x1, ax) || !ToPixel(y1, ay) || !ToPixel(x2, bx) || !ToPixel(y2, by)) return;
  Pen pen = MakePen(c);
  if (pen.w == 1)
    ThinLine(ax, ay, bx, by, pen);
  else
    ThickLine(ax, ay, bx, by, pen);
}

void Surface::Box(float x1, float y1, float x2, float y2, Colour c) {
  std::int64_t ax, ay, bx, by;
  if (!ToPixel(x1, ax) || !ToPixel(y1, ay) || !ToPixel(x2, bx) || !ToPixel(y2, by)) return;
  Pen pen = MakePen(c);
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
      for (std::int64_t y = top; y <= bottom; ++y) {
        if (left) Row(y, l0, l1, pen);
        if (right) Row(y, r0, r1, pen);
      }
      if (left) written.Add(top, bottom, l0, l1);
      if (right) written.Add(top, bottom, r0, r1);
    }
    Band(iy1 + 1, oy1, ox0, ox1, pen, written);
  }
  Commit(written, pen);
}

void Surface::FilledBox(float x1, float y1, float x2, float y2, Colour c) {
  std::int64_t ax, ay, bx, by;
  if (!ToPixel(x1, ax) || !ToPixel(y1, ay) || !ToPixel(x2, bx) || !ToPixel(y2, by)) return;
  Pen pen = MakePen(c);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  FillRows(ay + pen.lo, by + pen.hi, ax + pen.lo, bx + pen.hi, pen);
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
      Span(x, y, y, pen);
    else
      Span(y, x, x, pen);
  }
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
  const std::int64_t row0 = std::max<std::int64_t>(FloorDiv(y0 - w, std::int64_t{2}) + 1, 0);
  const std::int64_t row1 = std::min<std::int64_t>(FloorDiv(y1 + w + 1, std::int64_t{2}) - 1, height_ - 1);
  const std::int32_t* cap = CapRowsFor(int(w)).data();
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
      const std::int64_t m = cap[t];  // the band between the ends is as wide as a disc's middle row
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
  std::int64_t row0 = FloorDiv(std::min(py, qy) - w, std::int64_t{2}) + 1;
  std::int64_t row1 = FloorDiv(std::max(py, qy) + w + 1, std::int64_t{2}) - 1;  // ceil((max + w) / 2) - 1
  // The capsule is its own mirror image through its middle, which falls on
  // a pixel centre or between two: pixel (x, y) belongs when pixel
  // (sx - x, sy - y) does. A line wholly on the picture works out its upper
  // half of rows only and takes the lower half from it.
  const std::int64_t sx = ax + bx - pen.e, sy = ay + by - pen.e;
  const bool whole = row0 >= 0 && row1 < height_ && FloorDiv(std::min(px, qx) - w, std::int64_t{2}) + 1 >= 0 &&
                     FloorDiv(std::max(px, qx) + w + 1, std::int64_t{2}) - 1 < width_;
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
  const std::int32_t* cap = w <= kCapTableMaxWidth ? CapRowsFor(int(w)).data() : nullptr;
  auto disc = [&](std::int64_t t, std::int64_t cx, std::int64_t& lo, std::int64_t& hi) {
    if (t < 0) t = -t;
    if (t >= w) return;
    const std::int64_t m = cap ? cap[t] : ISqrt(w * w - t * t - 1);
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
      // The upper half of the rows, each with its mirror image below. Their
      // bounds are kept here rather than through Written, whose four bounds
      // a row made short lines draw 8% slower with the copy pen.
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
void Surface::WholeRing(std::int64_t cx, std::int64_t cy, const RingTable& table, std::uint32_t colour, int e) {
  auto fill = [colour](std::uint32_t* p, std::int64_t n) { FillSpan<Merge>(p, n, colour); };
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
  pixels_written_ += table.pixels;
  if constexpr (Merge) merged_pixels_written_ += table.pixels;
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
    if (pen.merge)
      WholeRing<true>(cx, cy, *table, pen.colour, e);
    else
      WholeRing<false>(cx, cy, *table, pen.colour, e);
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
  Count(written, pen);
  mark_changed();
}

}  // namespace tamaro
