// The drawing surface against its peers, on the mix the patterns draw:
// rings of radius 1 to 60 pixels, box outlines of the same half size, and
// lines from the same points, DrawWidth 4, random places on 1920x1080.
//
//   build/release/bench/tamaro_surface_bench
//
// Peers measured in the same run: Cairo (image surface, antialiasing off,
// line width 4, round line caps as the surface's lines have) for each shape,
// and a plain per-row scanline ring. The surface's benchmarks also report
// pixels written a second, so shapes compare per pixel.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "surface/surface.h"

namespace {

using tamaro::Surface;

constexpr int kW = 1920, kH = 1080, kPen = 4;

struct Ring {
  float x, y, r;
  tamaro::Colour c;
};

const std::vector<Ring>& Mix() {
  static const std::vector<Ring> mix = [] {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> x(0, kW), y(0, kH), r(1, 60);
    std::uniform_int_distribution<unsigned> c(0, 0xFFFFFF);
    std::vector<Ring> v(8192);
    for (auto& ring : v) ring = Ring{std::floor(x(gen)), std::floor(y(gen)), std::floor(r(gen)), c(gen)};
    return v;
  }();
  return mix;
}

// Draws the mix's shapes one after another, one a benchmark iteration.
template <class Draw>
void EachOfTheMix(benchmark::State& state, Draw draw) {
  const auto& mix = Mix();
  std::size_t i = 0;
  for (auto _ : state) draw(mix[i++ & (mix.size() - 1)]);
}

// One point per pixel, so the mix's numbers are pixels.
Surface PixelSurface() { return Surface(kW, kH, tamaro::ScaleUnit::Points, 72.0); }

void Report(benchmark::State& state, const Surface& s) {
  benchmark::DoNotOptimize(s.pixels());
  state.SetItemsProcessed(state.iterations());
  state.counters["pixels"] = benchmark::Counter(double(s.pixels_written()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) == tamaro::kCopyPen ? "copy pen" : "merge pen");
}

// Cairo with the surface's settings: no antialiasing, the pen's width.
struct Cairo {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  Cairo() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, kPen);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Colour(tamaro::Colour c) {
    cairo_set_source_rgb(cr, (c >> 16) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  }
  void Done(benchmark::State& state) {
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    state.SetItemsProcessed(state.iterations());
  }
};

void BM_SurfaceCircles(benchmark::State& state) {
  Surface s = PixelSurface();
  s.SetDrawWidth(kPen);
  s.SetDrawMode(static_cast<int>(state.range(0)));
  EachOfTheMix(state, [&](const Ring& r) {
    s.Circle(r.x, r.y, r.r, r.c);
  });
  Report(state, s);
}
BENCHMARK(BM_SurfaceCircles)->Arg(tamaro::kCopyPen)->Arg(tamaro::kMergePen);

void BM_CairoCircles(benchmark::State& state) {
  Cairo cairo;
  EachOfTheMix(state, [&](const Ring& r) {
    cairo.Colour(r.c);
    cairo_new_path(cairo.cr);
    cairo_arc(cairo.cr, r.x, r.y, r.r, 0, 2 * M_PI);
    cairo_stroke(cairo.cr);
  });
  cairo.Done(state);
}
BENCHMARK(BM_CairoCircles);

// The straightforward way: per row, two square roots for the outer and the
// inner edge, then one or two spans.
void BM_ScanlineCircles(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(std::size_t(kW) * kH);
  const bool merge = state.range(0) == tamaro::kMergePen;
  auto span = [&](int y, int x0, int x1, std::uint32_t c) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kW - 1);
    std::uint32_t* p = pixels.data() + std::size_t(y) * kW;
    for (int x = x0; x <= x1; ++x) p[x] = merge ? p[x] | c : c;
  };
  EachOfTheMix(state, [&](const Ring& r) {
    const double ro = r.r + kPen / 2.0, ri = r.r - kPen / 2.0;
    const int cx = int(r.x), cy = int(r.y);
    for (int dy = -int(ro); dy <= int(ro); ++dy) {
      int y = cy + dy;
      if (y < 0 || y >= kH) continue;
      double yy = (dy + 0.5) * (dy + 0.5);
      double oh = ro * ro - yy;
      if (oh < 0) continue;
      int a = int(std::sqrt(oh));
      double ih = ri * ri - yy;
      if (ri <= 0 || ih < 0) {
        span(y, cx - a, cx + a, r.c);
      } else {
        int b = int(std::sqrt(ih));
        span(y, cx - a, cx - b - 1, r.c);
        span(y, cx + b + 1, cx + a, r.c);
      }
    }
  });
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(merge ? "merge pen" : "copy pen");
}
BENCHMARK(BM_ScanlineCircles)->Arg(tamaro::kCopyPen)->Arg(tamaro::kMergePen);

void BM_SurfaceLines(benchmark::State& state) {
  Surface s = PixelSurface();
  s.SetDrawWidth(kPen);
  s.SetDrawMode(static_cast<int>(state.range(0)));
  EachOfTheMix(state, [&](const Ring& r) {
    s.Line(r.x, r.y, r.x + 2 * r.r, r.y - r.r, r.c);
  });
  Report(state, s);
}
BENCHMARK(BM_SurfaceLines)->Arg(tamaro::kCopyPen)->Arg(tamaro::kMergePen);

void BM_CairoLines(benchmark::State& state) {
  Cairo cairo;
  EachOfTheMix(state, [&](const Ring& r) {
    cairo.Colour(r.c);
    cairo_new_path(cairo.cr);
    cairo_move_to(cairo.cr, r.x, r.y);
    cairo_line_to(cairo.cr, r.x + 2 * r.r, r.y - r.r);
    cairo_stroke(cairo.cr);
  });
  cairo.Done(state);
}
BENCHMARK(BM_CairoLines);

void BM_SurfaceBoxes(benchmark::State& state) {
  Surface s = PixelSurface();
  s.SetDrawWidth(kPen);
  s.SetDrawMode(static_cast<int>(state.range(0)));
  EachOfTheMix(state, [&](const Ring& r) {
    s.Box(r.x - r.r, r.y - r.r, r.x + r.r, r.y + r.r, r.c);
  });
  Report(state, s);
}
BENCHMARK(BM_SurfaceBoxes)->Arg(tamaro::kCopyPen)->Arg(tamaro::kMergePen);

void BM_CairoBoxes(benchmark::State& state) {
  Cairo cairo;
  EachOfTheMix(state, [&](const Ring& r) {
    cairo.Colour(r.c);
    cairo_new_path(cairo.cr);
    cairo_rectangle(cairo.cr, r.x - r.r, r.y - r.r, 2 * r.r, 2 * r.r);
    cairo_stroke(cairo.cr);
  });
  cairo.Done(state);
}
BENCHMARK(BM_CairoBoxes);

}  // namespace

BENCHMARK_MAIN();
