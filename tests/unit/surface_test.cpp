#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "surface/surface.h"

namespace tamaro {
namespace {

constexpr Colour kWhite = RGB(255, 255, 255);

// One point per pixel (72 DPI), so coordinates are pixels.
Surface PixelSurface(int w, int h) { return Surface(w, h, ScaleUnit::Points, 72.0); }

bool Lit(const Surface& s, int x, int y) { return s.PixelAt(x, y) != 0; }

std::vector<bool> Mask(const Surface& s) {
  std::vector<bool> m(std::size_t(s.width()) * s.height());
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) m[std::size_t(y) * s.width() + x] = Lit(s, x, y);
  return m;
}

int CountLit(const Surface& s) {
  int n = 0;
  for (bool b : Mask(s)) n += b;
  return n;
}

// Flood fill through unlit pixels (4-connected) from (x, y); true when it
// reaches the picture's border, that is when the ring has a gap.
bool LeaksToBorder(const Surface& s, int x, int y) {
  std::vector<bool> seen(std::size_t(s.width()) * s.height());
  std::queue<std::pair<int, int>> q;
  q.push({x, y});
  while (!q.empty()) {
    auto [px, py] = q.front();
    q.pop();
    if (px < 0 || py < 0 || px >= s.width() || py >= s.height()) return true;
    std::size_t i = std::size_t(py) * s.width() + px;
    if (seen[i] || Lit(s, px, py)) continue;
    seen[i] = true;
    q.push({px + 1, py});
    q.push({px - 1, py});
    q.push({px, py + 1});
    q.push({px, py - 1});
  }
  return false;
}

TEST(SurfaceUnits, PointsAndTwipsAtTheDisplayDpi) {
  Surface saver(1920, 1080, ScaleUnit::Points);  // 96 DPI
  EXPECT_FLOAT_EQ(saver.ScaleWidth(), 1440.0f);
  EXPECT_FLOAT_EQ(saver.ScaleHeight(), 810.0f);
  EXPECT_FLOAT_EQ(saver.Width(), 28800.0f);
  EXPECT_FLOAT_EQ(saver.Width() / 20, saver.ScaleWidth());
  Surface fine(3840, 2160, ScaleUnit::Points, 96.0, 2.0);  // device pixel ratio 2
  EXPECT_FLOAT_EQ(fine.ScaleWidth(), 1440.0f);
  Surface dialog(328, 336, ScaleUnit::Twips);
  EXPECT_FLOAT_EQ(dialog.ScaleWidth(), 4920.0f);
  EXPECT_FLOAT_EQ(dialog.Width(), 4920.0f);
}

// Every lit pixel lies within the stroke around the radius, every pixel
// within it is lit, and no path of background leads from the centre out.
TEST(SurfaceCircle, RingHasItsRadiusThicknessAndNoGaps) {
  for (int width : {1, 2, 3, 4, 5, 6}) {
    for (int radius : {0, 1, 2, 3, 5, 8, 13, 20, 33, 60}) {
      Surface s = PixelSurface(160, 160);
      s.SetDrawWidth(width);
      s.Circle(80, 80, float(radius), kWhite);
      const double c = width % 2 == 0 ? 79.5 : 80.0;  // even strokes centre between pixels
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
          double d = std::hypot(x - c, y - c);
          bool inside = d >= radius - width / 2.0 && d < radius + width / 2.0;
          ASSERT_EQ(Lit(s, x, y), inside) << "w=" << width << " r=" << radius << " at " << x << "," << y;
        }
      EXPECT_EQ(s.pixels_written(), std::uint64_t(CountLit(s))) << "w=" << width << " r=" << radius;
      if (radius > width) {
        EXPECT_FALSE(LeaksToBorder(s, 80, 80)) << "w=" << width << " r=" << radius;
      }
      // Thickness along the axis is exactly the pen width.
      if (radius >= width) {
        int across = 0;
        for (int x = 80; x < 160; ++x) across += Lit(s, x, 80);
        EXPECT_EQ(across, width) << "w=" << width << " r=" << radius;
      }
    }
  }
}

TEST(SurfaceCircle, LargeRingsMatchTheSmallRingRule) {
  // Radius beyond the table's range, centred off the picture: the rows that
  // show must follow the same rule as a small ring.
  Surface s = PixelSurface(200, 100);
  s.SetDrawWidth(4);
  s.Circle(-1900, 50, 2000, kWhite);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      double d = std::hypot(x - (-1900 - 0.5), y - 49.5);
      ASSERT_EQ(Lit(s, x, y), d >= 1998 && d < 2002) << x << "," << y;
    }
}

TEST(SurfaceBox, CornersInEitherOrderDrawTheSameBox) {
  for (int width : {1, 4, 6}) {
    std::vector<std::vector<bool>> pictures;
    const float corners[][4] = {{10, 12, 40, 30}, {40, 30, 10, 12}, {40, 12, 10, 30}, {10, 30, 40, 12}};
    for (auto& c : corners) {
      Surface s = PixelSurface(60, 50);
      s.SetDrawWidth(width);
      s.Box(c[0], c[1], c[2], c[3], kWhite);
      pictures.push_back(Mask(s));
    }
    for (auto& p : pictures) EXPECT_EQ(p, pictures[0]) << "w=" << width;
  }
  Surface s = PixelSurface(60, 50);
  s.SetDrawWidth(4);  // pen covers offsets -2..1 around the path
  s.Box(10, 12, 40, 30, kWhite);
  EXPECT_TRUE(Lit(s, 8, 10));
  EXPECT_FALSE(Lit(s, 7, 10));
  EXPECT_TRUE(Lit(s, 41, 31));
  EXPECT_FALSE(Lit(s, 42, 31));
  EXPECT_FALSE(Lit(s, 12, 14));  // the hole starts after the stroke
  EXPECT_TRUE(Lit(s, 11, 14));
  EXPECT_EQ(CountLit(s), 34 * 22 - 26 * 14);  // outer 8..41 x 10..31, hole 12..37 x 14..27
}

TEST(SurfaceBox, FilledBoxOfZeroHeightIsABandDrawWidthThick) {
  Surface s = PixelSurface(100, 100);
  s.SetDrawWidth(6);
  s.FilledBox(10, 50, 90, 50, kWhite);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(Lit(s, 50, y), y >= 47 && y <= 52) << y;
  EXPECT_EQ(CountLit(s), 6 * (92 - 7 + 1));  // columns 7..92
  s.Cls();
  s.SetDrawWidth(1);
  s.FilledBox(20, 20, 22, 24, kWhite);
  EXPECT_EQ(CountLit(s), 3 * 5);
}

TEST(SurfacePens, MergeOrsAndCopyReplaces) {
  Surface s = PixelSurface(20, 20);
  s.back_colour = RGB(0x12, 0x34, 0x50);
  s.Cls();
  s.SetDrawMode(kMergePen);
  s.SetDrawWidth(1);
  s.Line(0, 5, 19, 5, RGB(0x0F, 0x0F, 0x0F));
  EXPECT_EQ(s.PixelAt(3, 5), 0x1F3F5Fu);
  s.Line(0, 5, 19, 5, RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(s.PixelAt(3, 5), 0xFFFFFFu);
  s.Line(0, 5, 19, 5, RGB(0, 0, 0));  // merging black changes nothing
  EXPECT_EQ(s.PixelAt(3, 5), 0xFFFFFFu);
  s.SetDrawMode(kCopyPen);
  s.Line(0, 5, 19, 5, RGB(0x0F, 0x0F, 0x0F));
  EXPECT_EQ(s.PixelAt(3, 5), 0x0F0F0Fu);
  EXPECT_EQ(s.PixelAt(3, 6), 0x123450u);
}

// Every pen path over a picture that is not black: each primitive at widths
// 1, 2, 3 and 6, wholly on the picture, clipped at its edges and far off,
// drawn with the copy pen on black gives a shape; drawn over a checkered
// picture, the copy pen writes its colour exactly there and the merge pen
// writes background | colour exactly there, and neither touches any other
// pixel. (On black the two pens look the same, so a merge loop that dropped
// the background would go unseen there.)
TEST(SurfacePens, EveryPathMergesOverAnyPicture) {
  constexpr int kW = 96, kH = 64;
  constexpr Colour kColour = 0x00A05A;
  auto background = [](int x, int y) -> std::uint32_t {
    return ((x / 3 + y / 2) % 2 ? 0x0F3005u : 0x501F40u) ^ std::uint32_t((x * 7 + y * 13) & 0x0F);
  };
  struct Shape {
    const char* name;
    void (*draw)(Surface&, float, float);  // at an offset
  };
  const Shape shapes[] = {
      {"line", [](Surface& s, float dx, float dy) { s.Line(10 + dx, 12 + dy, 70 + dx, 40 + dy, kColour); }},
      {"steep line", [](Surface& s, float dx, float dy) { s.Line(30 + dx, 5 + dy, 38 + dx, 55 + dy, kColour); }},
      {"flat line", [](Surface& s, float dx, float dy) { s.Line(8 + dx, 30 + dy, 80 + dx, 30 + dy, kColour); }},
      {"upright line", [](Surface& s, float dx, float dy) { s.Line(44 + dx, 6 + dy, 44 + dx, 58 + dy, kColour); }},
      {"dot", [](Surface& s, float dx, float dy) { s.Line(20 + dx, 20 + dy, 20 + dx, 20 + dy, kColour); }},
      {"box", [](Surface& s, float dx, float dy) { s.Box(12 + dx, 10 + dy, 80 + dx, 50 + dy, kColour); }},
      {"small box", [](Surface& s, float dx, float dy) { s.Box(40 + dx, 30 + dy, 43 + dx, 32 + dy, kColour); }},
      {"filled box", [](Surface& s, float dx, float dy) { s.FilledBox(20 + dx, 15 + dy, 60 + dx, 45 + dy, kColour); }},
      {"band", [](Surface& s, float dx, float dy) { s.FilledBox(5 + dx, 33 + dy, 90 + dx, 33 + dy, kColour); }},
      {"ring", [](Surface& s, float dx, float dy) { s.Circle(48 + dx, 32 + dy, 20, kColour); }},
      {"tiny ring", [](Surface& s, float dx, float dy) { s.Circle(48 + dx, 32 + dy, 1, kColour); }},
      {"large ring", [](Surface& s, float dx, float dy) { s.Circle(48 + dx, 32 + dy - 1500, 1525, kColour); }},
  };
  struct Place {
    const char* name;
    float dx, dy;
  };
  const Place places[] = {{"whole", 0, 0}, {"clipped", -40, 25}, {"far", 30000, -20000}};
  for (const Shape& shape : shapes)
    for (const Place& place : places)
      for (int width : {1, 2, 3, 6}) {
        const std::string what = std::string(shape.name) + ", " + place.name + ", width " + std::to_string(width);
        Surface on_black = PixelSurface(kW, kH);
        on_black.SetDrawWidth(width);
        shape.draw(on_black, place.dx, place.dy);
        for (int pen : {kCopyPen, kMergePen}) {
          Surface s = PixelSurface(kW, kH);
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) s.pixels()[std::size_t(y) * kW + x] = 0xFF000000u | background(x, y);
          s.SetDrawWidth(width);
          s.SetDrawMode(pen);
          shape.draw(s, place.dx, place.dy);
          int wrong = 0, first_x = -1, first_y = -1;
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              const std::uint32_t bg = background(x, y);
              const std::uint32_t want = !Lit(on_black, x, y) ? bg : pen == kMergePen ? (bg | kColour) : kColour;
              if (s.PixelAt(x, y) != want && wrong++ == 0) first_x = x, first_y = y;
            }
          EXPECT_EQ(wrong, 0) << what << (pen == kMergePen ? ", merge pen" : ", copy pen") << ": first at " << first_x
                              << "," << first_y;
          EXPECT_EQ(s.pixels_written(), on_black.pixels_written()) << what;
          EXPECT_EQ(s.merged_pixels_written(), pen == kMergePen ? on_black.pixels_written() : 0) << what;
        }
        EXPECT_EQ(on_black.pixels_written(), std::uint64_t(CountLit(on_black))) << what;
      }
}

// Small rings near every edge, clipped or not, in every width: exactly the
// pixels whose centres lie between r - w/2 and r + w/2 from the centre.
TEST(SurfaceCircle, SmallRingsNearTheEdgesFollowTheRingRule) {
  for (int width : {1, 2, 3, 6})
    for (int r : {1, 2, 5, 13, 40})
      for (const auto& [cx, cy] : {std::pair{0, 20}, std::pair{3, 3}, std::pair{59, 21}, std::pair{30, 39},
                                   std::pair{-5, 10}, std::pair{64, 44}, std::pair{30, 20}}) {
        Surface s = PixelSurface(60, 40);
        s.SetDrawWidth(width);
        s.Circle(float(cx), float(cy), float(r), kWhite);
        const std::int64_t e = width % 2 == 0 ? 1 : 0, ro = 2 * r + width, ri = std::max(2 * r - width, 0);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 60; ++x) {
            const std::int64_t u = 2 * (x - cx) + e, v = 2 * (y - cy) + e, d2 = u * u + v * v;
            ASSERT_EQ(Lit(s, x, y), d2 >= ri * ri && d2 < ro * ro)
                << "ring r " << r << " width " << width << " at " << cx << "," << cy << ", pixel " << x << "," << y;
          }
        EXPECT_EQ(s.pixels_written(), std::uint64_t(CountLit(s)));
      }
}

TEST(SurfaceLine, ThinLinesTakeTheNearestPixelPerColumn) {
  Surface s = PixelSurface(10, 10);
  s.SetDrawWidth(1);
  s.Line(0, 0, 4, 2, kWhite);
  const int ys[] = {0, 1, 1, 2, 2};  // round(x / 2), halves up
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y < 10; ++y) EXPECT_EQ(Lit(s, x, y), y == ys[x]) << x << "," << y;
  Surface t = PixelSurface(10, 10);
  t.Line(4, 2, 0, 0, kWhite);
  EXPECT_EQ(Mask(t), Mask(s));
  Surface steep = PixelSurface(10, 10);
  steep.Line(0, 0, 2, 4, kWhite);
  for (int y = 0; y <= 4; ++y) EXPECT_TRUE(Lit(steep, ys[y], y)) << y;
  EXPECT_EQ(CountLit(steep), 5);
}

TEST(SurfaceLine, ThickLinesAreCentredWithRoundEnds) {
  Surface s = PixelSurface(60, 40);
  s.SetDrawWidth(4);
  s.Line(10, 20, 50, 20, kWhite);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(Lit(s, 30, y), y >= 18 && y <= 21) << y;
  EXPECT_FALSE(Lit(s, 8, 18));  // rounded corner beyond the end
  EXPECT_TRUE(Lit(s, 8, 19));
  Surface dot = PixelSurface(20, 20);
  dot.SetDrawWidth(6);
  dot.Line(10, 10, 10, 10, kWhite);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(Lit(dot, x, y), std::hypot(x - 9.5, y - 9.5) < 3.0) << x << "," << y;
}

// Every pixel of a thick line is one whose centre lies closer than half the
// width to the segment, exactly: checked against that rule pixel by pixel,
// on integers, for lines of every slope and width, partly off the picture.
TEST(SurfaceLine, ThickLinesAreExactlyThePixelsNearTheSegment) {
  std::mt19937 gen(2024);
  std::uniform_int_distribution<int> coord(-12, 52), width(2, 11);
  for (int i = 0; i < 3000; ++i) {
    const int ax = coord(gen), ay = coord(gen), w = width(gen);
    int bx = i % 7 == 0 ? ax : coord(gen), by = i % 11 == 0 ? ay : coord(gen);  // some upright, some flat
    if (i % 13 == 0) bx = ax + (bx - ax) * 30000, by = ay + (by - ay) * 30000;  // some from far away
    Surface s = PixelSurface(40, 30);
    s.SetDrawWidth(w);
    s.Line(float(ax), float(ay), float(bx), float(by), kWhite);
    // Doubled coordinates: an even stroke's path runs half a pixel up and left.
    __extension__ typedef __int128 Int;
    const Int e = w % 2 == 0 ? 1 : 0, px = 2 * ax - e, py = 2 * ay - e, dx = 2 * Int{bx - ax},
              dy = 2 * Int{by - ay}, len2 = dx * dx + dy * dy;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const Int X = 2 * x - px, Y = 2 * y - py, u = dx * X + dy * Y, v = dy * X - dx * Y;
        bool near;
        if (u <= 0)
          near = X * X + Y * Y < w * w;
        else if (u >= len2)
          near = (X - dx) * (X - dx) + (Y - dy) * (Y - dy) < w * w;
        else
          near = v * v < Int{w} * w * len2;
        ASSERT_EQ(Lit(s, x, y), near) << "line " << ax << "," << ay << " to " << bx << "," << by << " width " << w
                                      << " at " << x << "," << y;
      }
    EXPECT_EQ(s.pixels_written(), std::uint64_t(CountLit(s)));
  }
}

// Shapes far off, negative, huge or not numbers at all: no write outside the
// picture (the sanitizer build checks), and the visible part is exact.
TEST(SurfaceClipping, FarOffAndHugeShapesClipToWhatShows) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int width;
    void (*draw)(Surface&);
    int lit;  // pixels lit, or -1 for "some"
  };
  const Case cases[] = {
      {"circle far right", 4, [](Surface& s) { s.Circle(1e9f, 10, 5, kWhite); }, 0},
      {"circle huge around the picture", 4, [](Surface& s) { s.Circle(20, 20, 1e7f, kWhite); }, 0},
      {"circle of 16-bit radius through the picture", 1, [](Surface& s) { s.Circle(-32000, 10, 32010, kWhite); }, -1},
      {"line across from far away", 1, [](Surface& s) { s.Line(-1e30f, 10, 1e30f, 10, kWhite); }, 40},
      {"steep line from far away", 1, [](Surface& s) { s.Line(5, -1e9f, 5, 1e9f, kWhite); }, 30},
      {"thick line from far away", 6, [](Surface& s) { s.Line(-40000, 15, 40000, 15, kWhite); }, 40 * 6},
      {"box around everything", 4, [](Surface& s) { s.Box(-30000, -30000, 30000, 30000, kWhite); }, 0},
      {"filled box beyond 16 bits", 6, [](Surface& s) { s.FilledBox(0, 10, 28800 * 40, 10, kWhite); }, 40 * 6},
      {"negative box", 1, [](Surface& s) { s.Box(-50, -50, -10, -10, kWhite); }, 0},
      {"not a number", 4, [](Surface& s) { s.Circle(std::nanf(""), 10, 5, kWhite); }, 0},
      {"infinite", 4, [](Surface& s) { s.Line(0, 0, kInf, kInf, kWhite); }, 0},
      {"huge pen", 32767, [](Surface& s) { s.Line(-5, -5, 3, 3, kWhite); }, 40 * 30},
  };
  for (const Case& c : cases) {
    Surface s = PixelSurface(40, 30);
    s.SetDrawWidth(c.width);
    c.draw(s);
    if (c.lit >= 0)
      EXPECT_EQ(CountLit(s), c.lit) << c.name;
    else
      EXPECT_GT(CountLit(s), 0) << c.name;
    EXPECT_EQ(s.pixels_written(), std::uint64_t(CountLit(s))) << c.name << ": only visible pixels cost";
  }
}

// A surface over memory of the caller's (what the display server reads)
// draws there exactly what a surface of its own draws, from black.
TEST(SurfaceMemory, DrawsIntoTheCallersPixels) {
  std::vector<std::uint32_t> memory(40 * 30, 0x12345678u);
  Surface given(40, 30, ScaleUnit::Points, 72.0, 1.0, memory.data());
  Surface own = PixelSurface(40, 30);
  EXPECT_EQ(memory[0], 0xFF000000u);
  for (Surface* s : {&given, &own}) {
    s->SetDrawWidth(3);
    s->Circle(20, 15, 9, RGB(10, 200, 30));
    s->SetDrawMode(kMergePen);
    s->Line(0, 0, 39, 29, RGB(200, 0, 0));
  }
  EXPECT_EQ(given.pixels(), memory.data());
  EXPECT_EQ(std::vector<std::uint32_t>(own.pixels(), own.pixels() + memory.size()), memory);
}

// Scattered drawing stays in pieces; pieces that touch are one; past the
// limit a piece joins the rectangle it adds least to; the bounds are the one
// rectangle that covers all.
TEST(SurfaceChanged, RegionKeepsScatteredPiecesApart) {
  ChangedRegion region;
  region.Unite(Rect{0, 0, 10, 10});
  region.Unite(Rect{100, 100, 110, 110});
  EXPECT_EQ(region.rects().size(), 2u);
  region.Unite(Rect{10, 0, 20, 10});  // touches the first
  ASSERT_EQ(region.rects().size(), 2u);
  EXPECT_EQ(region.rects()[0], (Rect{0, 0, 20, 10}));
  region.Unite(Rect{50, 0, 60, 10});
  region.Unite(Rect{20, 0, 50, 10});  // fills the gap: the three are one
  EXPECT_EQ(region.rects().size(), 2u);
  for (int i = 0; i < 20; ++i) region.Unite(Rect{200 + 40 * i, 300, 210 + 40 * i, 310});
  EXPECT_EQ(region.rects().size(), ChangedRegion::kMaxRects);
  EXPECT_EQ(region.Bounds(), (Rect{0, 0, 970, 310}));
  // Every piece drawn is inside some rectangle.
  for (int i = 0; i < 20; ++i) {
    const Rect piece{200 + 40 * i, 300, 210 + 40 * i, 310};
    bool covered = false;
    for (const Rect& r : region.rects())
      covered = covered || (r.x0 <= piece.x0 && r.y0 <= piece.y0 && r.x1 >= piece.x1 && r.y1 >= piece.y1);
    EXPECT_TRUE(covered) << i;
  }
}

TEST(SurfaceChanged, KeepsTheRectangleChangedSinceTheLastFrame) {
  Surface s = PixelSurface(100, 80);
  EXPECT_TRUE(s.TakeChanged().empty());
  s.SetDrawWidth(4);
  s.Circle(30, 30, 10, kWhite);  // even stroke: offsets -12..11 around the centre
  EXPECT_EQ(s.TakeChanged(), (Rect{18, 18, 42, 42}));
  EXPECT_TRUE(s.TakeChanged().empty());
  s.Circle(95, 75, 10, kWhite);  // clipped at the corner
  s.Line(2, 2, 3, 2, kWhite);
  EXPECT_EQ(s.TakeChanged(), (Rect{0, 0, 100, 80}));
  s.Cls();
  EXPECT_EQ(s.TakeChanged(), (Rect{0, 0, 100, 80}));
}

// A large ring changes its pixels and not the hole or the corners of the
// square around it: the pieces cover every pixel drawn and less than half
// the square (on the picture), whether the ring lies wholly on the picture
// or crosses its edges, is thin or thick, small enough for a table or not.
TEST(SurfaceChanged, LargeRingsChangeInPiecesAroundTheirPixels) {
  struct Case {
    float x, y, r;
    int width;
  };
  const Case cases[] = {{200, 150, 100, 4}, {200, 150, 120, 3}, {20, 150, 140, 6},
                        {200, 300, 250, 1}, {-1000, 150, 1150, 5}, {-700, 150, 1050, 2}};
  for (const Case& c : cases) {
    Surface s = PixelSurface(400, 300);
    s.SetDrawWidth(c.width);
    s.Circle(c.x, c.y, c.r, kWhite);
    const ChangedRegion region = s.TakeChangedRegion();
    std::int64_t area = 0;
    for (const Rect& r : region.rects()) area += std::int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    int lit = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        if (!Lit(s, x, y)) continue;
        ++lit;
        bool covered = false;
        for (const Rect& r : region.rects()) covered = covered || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
        ASSERT_TRUE(covered) << "ring " << c.r << " at " << x << "," << y;
      }
    const Rect square{std::max(0, int(c.x - c.r - float(c.width))), std::max(0, int(c.y - c.r - float(c.width))),
                      std::min(400, int(c.x + c.r + float(c.width))), std::min(300, int(c.y + c.r + float(c.width)))};
    EXPECT_GT(lit, 0) << c.r;
    EXPECT_LT(area, std::int64_t{square.x1 - square.x0} * (square.y1 - square.y0) / 2) << "ring " << c.r;
  }
}

TEST(SurfaceText, PrintGoesThroughTheHookLineByLine) {
  Surface s = PixelSurface(100, 80);
  s.fore_colour = RGB(0, 255, 255);
  std::vector<std::string> seen;
  s.SetTextHook([&](const TextRequest& r) {
    seen.push_back(std::string(r.text) + "@" + std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(r.colour, RGB(0, 255, 255));
    r.pixels[r.y * r.width + r.x] = 0xFF00FFFFu;
    return TextResult{13, Rect{r.x, r.y, r.x + 1, r.y + 1}};
  });
  s.Print("うずまき");
  s.Print("二行目");
  s.Cls();
  s.Print("のたうち");
  EXPECT_EQ(seen, (std::vector<std::string>{"うずまき@0,0", "二行目@0,13", "のたうち@0,0"}));
  EXPECT_EQ(s.TakeChanged(), (Rect{0, 0, 100, 80}));
  s.Print("x");
  EXPECT_EQ(s.TakeChanged(), (Rect{0, 13, 1, 14}));
}

}  // namespace
}  // namespace tamaro
