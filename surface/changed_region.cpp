// What changed since the last frame. A changed piece is the rectangle a
// drawing call wrote, clipped to the picture; pieces that cost nothing to
// join (their union is no larger than the two) are one rectangle, and the
// region keeps up to sixteen rectangles apart so that scattered drawing goes
// to the display as its own pieces.
#include <algorithm>
#include <limits>

#include "surface/surface.h"

namespace tamaro {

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

Rect Rect::ClippedTo(int width, int height) const {
  return Rect{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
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

void Surface::MarkChanged(const Rect& r) { Changed(r.ClippedTo(width_, height_)); }

}  // namespace tamaro
