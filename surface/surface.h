// The drawing surface: a 32-bit picture of a window's inside with the run
// time's immediate drawing (Cls, Print, Line, Circle), pens and units.
//
// Coordinates are given in the window's drawing unit (points for the saver
// window, twips for the dialog) and map to device pixels at the display's
// logical DPI times its device pixel ratio. Shapes are snapped to whole
// pixels and drawn aliased, DrawWidth pixels thick, centred on their path.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "surface/numbers.h"

namespace tamaro {

// A half-open rectangle of device pixels; empty when x0 >= x1 or y0 >= y1.
struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  void Unite(const Rect& o);
  // The part of it on a picture of width x height: the one clip of the
  // surface and of the presenters.
  Rect ClippedTo(int width, int height) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What changed since the last frame, as a few rectangles: scattered drawing
// goes to the display as its own small pieces, not as the one rectangle that
// covers them all. Pieces that touch or overlap are one rectangle.
class ChangedRegion {
 public:
  static constexpr std::size_t kMaxRects = 16;
  void Unite(const Rect& r);
  void Clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }
  Rect Bounds() const;
  std::span<const Rect> rects() const { return {rects_.data(), count_}; }

 private:
  std::array<Rect, kMaxRects> rects_{};
  std::size_t count_ = 0;
};

enum class ScaleUnit { Points, Twips };

inline constexpr int kCopyPen = 13;
inline constexpr int kMergePen = 15;

// What a front-end's text hook gets: where to draw, what, in which colour.
// The hook draws on the picture with the window's font on a transparent
// background and says how far the text position moves down.
struct TextRequest {
  std::uint32_t* pixels;  // 0xFFRRGGBB, rows of `width` pixels
  int width, height;
  int x, y;               // text position, device pixels (top of the line)
  std::string_view text;  // UTF-8
  Colour colour;
  double pixels_per_point;  // font points to device pixels
};
struct TextResult {
  int line_height = 0;  // device pixels to the start of the next line
  Rect changed;
};
using TextHook = std::function<TextResult(const TextRequest&)>;

class Surface {
 public:
  // width and height in device pixels; dpi is the display's logical DPI and
  // dpr its device pixel ratio (device pixels per logical pixel).
  Surface(int width, int height, ScaleUnit unit, double dpi = 96.0, double dpr = 1.0);
  // The same, drawing into `pixels` (width * height, cleared to black here),
  // which the caller keeps alive for the surface's life: memory the display
  // server reads the picture from, so that it is held once.
  Surface(int width, int height, ScaleUnit unit, double dpi, double dpr, std::uint32_t* pixels);

  // Draws on in `pixels` (width * height), which already holds the same
  // picture: memory a display reads while the next picture is drawn in
  // another. Only for a surface made with memory of the caller's.
  void MovePixels(std::uint32_t* pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  std::uint32_t* pixels() { return pixels_.data(); }
  std::uint32_t PixelAt(int x, int y) const { return pixels_[std::size_t(y) * width_ + x] & 0xFFFFFFu; }

  // Sizes: ScaleWidth/ScaleHeight in the drawing unit, Width/Height in twips.
  float ScaleWidth() const { return static_cast<float>(width_ / units_to_px_); }
  float ScaleHeight() const { return static_cast<float>(height_ / units_to_px_); }
  float Width() const { return static_cast<float>(width_ / twips_to_px_); }
  float Height() const { return static_cast<float>(height_ / twips_to_px_); }
  double pixels_per_point() const { return points_to_px_; }

  Colour back_colour = RGB(0, 0, 0);
  Colour fore_colour = RGB(0, 0, 0);

  int draw_mode() const { return draw_mode_; }
  void SetDrawMode(int mode);    // 13 copy pen, 15 merge pen
  int draw_width() const { return draw_width_; }
  void SetDrawWidth(int width);  // pixels; at least 1

  void SetTextHook(TextHook hook) { text_hook_ = std::move(hook); }

  void Cls();
  // Fills a rectangle of device pixels with the back colour: what a window
  // that keeps no copy of its picture shows where another window stood.
  void ClearRect(const Rect& r);
  void Print(std::string_view text);
  void Line(float x1, float y1, float x2, float y2, Colour c);
  void Box(float x1, float y1, float x2, float y2, Colour c);        // outline
  void FilledBox(float x1, float y1, float x2, float y2, Colour c);  // filled
  void Circle(float x, float y, float radius, Colour c);             // outline

  // What changed since the last call, as one rectangle or as a few, and how
  // many pixels were written.
  Rect TakeChanged();
  ChangedRegion TakeChangedRegion();
  std::uint64_t pixels_written() const { return pixels_written_; }
  std::uint64_t merged_pixels_written() const { return merged_pixels_written_; }  // of those, by the merge pen
  void MarkChanged(const Rect& r);

 private:
  struct Pen;
  Pen MakePen(Colour c) const;
  bool ToPixel(float v, std::int64_t& out) const;
  // A shape's two corners (or ends) in device pixels; false when a
  // coordinate is not a number.
  struct Corners {
    std::int64_t ax, ay, bx, by;
  };
  bool ToPixels(float x1, float y1, float x2, float y2, Corners& corners) const;
  // What one drawing call wrote: the bounds and the count, taken into the
  // changed rectangle and the counters once, when the call is done.
  struct Written {
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t x1 = -1, y1 = -1;
    std::uint64_t pixels = 0;
    // Rows y0..y1, pixels x0..x1 of each, were written.
    void Add(std::int64_t y0_, std::int64_t y1_, std::int64_t x0_, std::int64_t x1_);
    // Pixels within rows y0..y1 and pixels x0..x1, the bounds of what was written.
    void Add(std::int64_t y0_, std::int64_t y1_, std::int64_t x0_, std::int64_t x1_, std::uint64_t count);
  };
  // Clips x0..x1 of rows y0..y1 and writes them.
  void Band(std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1, const Pen& pen, Written& written);
  void Wrote(std::uint64_t pixels, const Pen& pen);     // the counters only
  void Commit(const Written& written, const Pen& pen);  // the counters and the changed area
  void Changed(const Rect& r);  // on the picture
  void FlushChanged();
  void ThinLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen);
  void ThickLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen);
  void AxisLine(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen);
  template <class Int>
  void ThickLineIn(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, const Pen& pen);
  const std::vector<std::int32_t>& CapRowsFor(int w);
  void Ring(std::int64_t cx, std::int64_t cy, std::int64_t r, const Pen& pen);

  int width_, height_;
  double units_to_px_, twips_to_px_, points_to_px_, dpr_;
  int draw_mode_ = kCopyPen;
  int draw_width_ = 1;
  int device_width_ = 1;  // DrawWidth in device pixels
  std::vector<std::uint32_t> owned_;  // the pixels, unless the caller gives them
  std::span<std::uint32_t> pixels_;
  int text_x_ = 0, text_y_ = 0;
  TextHook text_hook_;
  ChangedRegion changed_;
  Rect pending_;  // the latest piece of what changed, not yet in changed_
  std::uint64_t pixels_written_ = 0;
  std::uint64_t merged_pixels_written_ = 0;

  // Half extents of a ring's outer and inner edge per row offset, kept for
  // the small rings that patterns draw by the thousand.
  struct RingRow {
    std::int32_t outer, inner;  // half extents; -1 for none
  };
  struct RingTable {
    std::int64_t radius;
    int width;
    std::uint64_t pixels;  // pixels of the whole ring
    std::vector<RingRow> rows;
  };
  const RingTable& RingTableFor(std::int64_t r, const Pen& pen);
  template <bool Merge>
  void WholeRing(std::int64_t cx, std::int64_t cy, const RingTable& table, const Pen& pen);
  static std::size_t RingCacheSlots();
  std::vector<std::unique_ptr<RingTable>> ring_cache_;
  std::unique_ptr<RingTable> ring_scratch_;  // the one table of a large ring
  std::vector<std::int32_t> cap_rows_;  // the end discs' half widths for one stroke width
  int cap_width_ = 0;
};

}  // namespace tamaro
