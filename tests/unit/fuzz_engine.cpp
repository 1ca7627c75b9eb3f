// A fuzz target over the renderer's inputs: picture size and DPI, seed, the
// first block (or none), how long to run, and restarts at arbitrary yield
// points. Each input must run without a sanitizer finding, keep its drawing
// inside the picture, and leave exactly one live run after every restart.
//
// With libFuzzer (clang, -fsanitize=fuzzer, TAMARO_LIBFUZZER defined) only
// LLVMFuzzerTestOneInput is built. Otherwise a small driver runs every file
// of the given corpus folders, then random inputs for a fixed time:
//   fuzz_engine [--seconds N] [--seed S] [CORPUS-DIR...]
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/pacing.h"
#include "engine/runtime.h"
#include "engine/task.h"
#include "shell/sequencer.h"
#include "surface/surface.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint64_t Take(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (at < size ? data[at++] : 0);
    return v;
  }
  bool done() const { return at >= size; }
};

class FuzzHost : public tamaro::Host {
 public:
  tamaro::CursorHandle SetCursor(tamaro::CursorHandle c) override { return std::exchange(cursor, c); }
  std::string TestRequest() override { return request; }
  double Now() override { return now; }
  std::uint64_t RunSeed() override { return seed; }
  tamaro::CursorHandle cursor = 1;
  std::string request{tamaro::kNoTestRequest};
  double now = 0;
  std::uint64_t seed = 0;
};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_engine: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  // Sizes from 1x1 up; the area is kept to what a run can cover quickly.
  int width = 1 + static_cast<int>(in.Take(2) % 4096), height = 1 + static_cast<int>(in.Take(2) % 4096);
  while (std::int64_t{width} * height > 2'000'000) width = (width + 1) / 2, height = (height + 1) / 2;
  static constexpr double kDpis[] = {72, 96, 120, 144, 192, 288};
  const double dpi = kDpis[in.Take(1) % std::size(kDpis)];
  FuzzHost host;
  host.seed = in.Take(8);
  const int first = static_cast<int>(in.Take(1) % 11);  // 10: no test request
  if (first < 10) host.request = tamaro::TestRequestFor(first);
  const int frames = static_cast<int>(in.Take(2) % 2400);

  std::atomic<long> live{0};
  tamaro::Task::frame_watch = &live;
  {
    tamaro::Surface surface(width, height, tamaro::ScaleUnit::Points, dpi);
    tamaro::RunTime rt(surface, host);
    tamaro::WorkState work;
    tamaro::Run run(rt);
    run.Start(tamaro::FormActivate(rt, work));
    // Restarts: after frame `at`, `steps` single DoEvents more, then Start.
    int next_restart = in.done() ? -1 : static_cast<int>(in.Take(2) % 2400);
    for (int frame = 0; frame < frames; ++frame) {
      run.Resume(tamaro::pacing::kFrameBudget);
      host.now += tamaro::pacing::kFrameSeconds;
      const tamaro::Rect changed = surface.TakeChanged();
      Check(changed.empty() || (changed.x0 >= 0 && changed.y0 >= 0 && changed.x1 <= width && changed.y1 <= height),
            "a change outside the picture");
      if (frame == next_restart) {
        for (int k = static_cast<int>(in.Take(1)); k > 0; --k) run.Resume(1);
        run.Start(tamaro::FormActivate(rt, work));
        Check(live == 1, "a restart left more than the new run alive");
        host.now += static_cast<double>(in.Take(1) % 3);  // sometimes past the one-second wait
        next_restart = in.done() ? -1 : frame + 1 + static_cast<int>(in.Take(2) % 600);
      }
    }
    run.Stop();
    Check(live == 0, "a stopped run left frames alive");
  }
  tamaro::Task::frame_watch = nullptr;
  return 0;
}

#ifndef TAMARO_LIBFUZZER
int main(int argc, char** argv) {
  double seconds = 10;
  std::uint64_t seed = std::random_device{}();
  std::vector<std::filesystem::path> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      corpus.emplace_back(arg);
    }
  }
  int inputs = 0;
  for (const auto& dir : corpus) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++inputs;
    }
  }
  const int from_corpus = inputs;
  std::printf("fuzz_engine: seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<std::uint8_t> bytes(8 + random() % 56);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++inputs;
  }
  std::printf("fuzz_engine: %d inputs (%d from the corpus), no finding\n", inputs, from_corpus);
  return 0;
}
#endif
