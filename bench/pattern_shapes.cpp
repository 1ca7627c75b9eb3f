// The shapes the patterns themselves draw, replayed kind by kind: every ring,
// box outline and line of one whole cycle at 1920x1080 (seed 2, the nine
// blocks), and of block 4 drawn as its fan of lines (seed 5), which that
// cycle draws as balls. Pens and widths are the patterns' own, and the
// changed region is taken at the end of every frame as the saver does, so
// the figures are pixels a second on the work of a real run.
//
//   build/release/bench/tamaro_surface_bench --benchmark_filter=Pattern
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/pacing.h"
#include "engine/runtime.h"
#include "engine/test_request.h"
#include "engine/work_state.h"
#include "shell/sequencer.h"
#include "surface/surface.h"

namespace {

using tamaro::Surface;

constexpr int kW = 1920, kH = 1080;

enum class Kind { Ring, Box, Line };

struct Shape {
  Kind kind;
  float a, b, c, d;
  tamaro::Colour colour;
  int width, mode;
  bool frame_end;  // the last shape of a frame
};

// Takes the run's trace line by line and keeps its shapes with the pen they
// were drawn with.
class ShapeRecorder : public std::streambuf {
 public:
  std::vector<Shape> shapes;
  void EndFrame() {
    if (!shapes.empty()) shapes.back().frame_end = true;
  }

 protected:
  int_type overflow(int_type ch) override {
    if (ch == traits_type::eof()) return traits_type::not_eof(ch);
    if (ch == '\n') {
      Parse(line_);
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(ch));
    }
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
    return n;
  }

 private:
  void Parse(std::string_view line) {
    const auto space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    std::vector<std::string_view> fields;
    for (std::size_t at = space; at != std::string_view::npos && at < line.size();) {
      const std::size_t next = line.find(' ', at + 1);
      fields.push_back(line.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
      at = next;
    }
    auto number = [](std::string_view text, auto& value, int base = 10) {
      if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(value)>>)
        std::from_chars(text.data(), text.data() + text.size(), value);
      else
        std::from_chars(text.data(), text.data() + text.size(), value, base);
    };
    if (name == "drawwidth" && fields.size() == 1) {
      number(fields[0], width_);
    } else if (name == "drawmode" && fields.size() == 1) {
      number(fields[0], mode_);
    } else if ((name == "circle" && fields.size() == 4) || ((name == "box" || name == "line") && fields.size() == 5)) {
      Shape s{name == "circle" ? Kind::Ring : name == "box" ? Kind::Box : Kind::Line, 0, 0, 0, 0, 0, width_, mode_,
              false};
      float* at[] = {&s.a, &s.b, &s.c, &s.d};
      for (std::size_t i = 0; i + 1 < fields.size(); ++i) number(fields[i], *at[i]);
      number(fields.back(), s.colour, 16);
      shapes.push_back(s);
    }
  }
  std::string line_;
  int width_ = 1, mode_ = tamaro::kCopyPen;
};

class FixedHost : public tamaro::Host {
 public:
  FixedHost(std::uint64_t seed, std::string request) : seed_(seed), request_(std::move(request)) {}
  tamaro::CursorHandle SetCursor(tamaro::CursorHandle cursor) override { return cursor; }
  std::string TestRequest() override { return request_; }
  double Now() override { return now; }
  std::uint64_t RunSeed() override { return seed_; }
  double now = 0;

 private:
  std::uint64_t seed_;
  std::string request_;
};

// Runs `blocks` blocks of a seed's run, as the renderer does, recording.
void Record(ShapeRecorder& recorder, std::uint64_t seed, std::string request, int blocks) {
  Surface surface(kW, kH, tamaro::ScaleUnit::Points);
  FixedHost host(seed, std::move(request));
  tamaro::RunTime rt(surface, host);
  tamaro::WorkState work;
  std::ostream trace(&recorder);
  rt.StartTrace(&trace);
  int done = 0;
  rt.on_block_end = [&](int) {
    if (++done == blocks) rt.RequestStop();
  };
  tamaro::Run run(rt);
  run.Start(tamaro::FormActivate(rt, work));
  for (std::int64_t frame = 1; done < blocks && run.Resume(tamaro::pacing::kFrameBudget); ++frame) {
    host.now = double(frame) * tamaro::pacing::kFrameSeconds;
    recorder.EndFrame();
  }
  rt.StartTrace(nullptr);
}

const std::vector<Shape>& Recorded(Kind kind) {
  static const auto by_kind = [] {
    ShapeRecorder recorder;
    Record(recorder, 2, std::string(tamaro::kNoTestRequest), 9);
    Record(recorder, 5, tamaro::TestRequestFor(4), 1);
    std::vector<std::vector<Shape>> v(3);
    for (const Shape& s : recorder.shapes) v[std::size_t(s.kind)].push_back(s);
    for (auto& shapes : v)
      if (!shapes.empty()) shapes.back().frame_end = true;
    return v;
  }();
  return by_kind[std::size_t(kind)];
}

// One recorded shape an iteration, in the order drawn, the changed region
// taken where a frame ended.
void BM_PatternShapes(benchmark::State& state) {
  const auto& shapes = Recorded(static_cast<Kind>(state.range(0)));
  Surface s(kW, kH, tamaro::ScaleUnit::Points);
  std::size_t i = 0;
  for (auto _ : state) {
    const Shape& shape = shapes[i];
    if (shape.width != s.draw_width()) s.SetDrawWidth(shape.width);
    if (shape.mode != s.draw_mode()) s.SetDrawMode(shape.mode);
    switch (shape.kind) {
      case Kind::Ring:
        s.Circle(shape.a, shape.b, shape.c, shape.colour);
        break;
      case Kind::Box:
        s.Box(shape.a, shape.b, shape.c, shape.d, shape.colour);
        break;
      case Kind::Line:
        s.Line(shape.a, shape.b, shape.c, shape.d, shape.colour);
        break;
    }
    if (shape.frame_end) benchmark::DoNotOptimize(s.TakeChangedRegion());
    if (++i == shapes.size()) i = 0;
  }
  benchmark::DoNotOptimize(s.pixels());
  state.SetItemsProcessed(state.iterations());
  state.counters["pixels"] = benchmark::Counter(double(s.pixels_written()), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(shapes.size()) + " shapes");
}
BENCHMARK(BM_PatternShapes)
    ->ArgName("rings0_boxes1_lines2")
    ->Arg(int(Kind::Ring))
    ->Arg(int(Kind::Box))
    ->Arg(int(Kind::Line));

}  // namespace
