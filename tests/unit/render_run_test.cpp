// The renderer's run: the live saver's pictures for the same seed, its
// restarts the live saver's (the same screens core), and a restarted run
// starts from what the abandoned one left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/test_request.h"
#include "screens_rig.h"
#include "tools/render/render_run.h"

namespace tamaro::render {
namespace {

constexpr int kWidth = 320, kHeight = 180;

std::vector<std::uint32_t> Pixels(const Surface& s) {
  return std::vector<std::uint32_t>(s.pixels(), s.pixels() + std::size_t(s.width()) * s.height());
}

// The live saver on the screens rig with a fixed seed (TAMARO_SEED), woken
// once a displayed frame.
struct LiveSaver : Rig {
  LiveSaver(std::uint64_t seed, int first)
      : Rig({Monitor{1, Rect{0, 0, kWidth, kHeight}, kWidth, kHeight, 96.0, 1.0, true}}, Settings(seed, first)) {
    Show();
  }
  static ScreensSettings Settings(std::uint64_t seed, int first) {
    ScreensSettings settings;
    settings.fixed_seed = seed;
    settings.test_request = [first] { return TestRequestFor(first); };
    return settings;
  }
  // The hint comes with a key and a character key closes it.
  void Restart() {
    front_end.now = double(frames) / 60;
    Key(U'a');
    HintKey(U' ');
  }
  const Surface& surface() const { return *inspect.surface(0); }
};

// Restarted at the same frames, the renderer's run and the live saver's
// draw the same pictures, frame by frame: at the first frame, in the
// one-second wait, in the middle of a block and in its fade-out.
TEST(RenderRun, RestartsDrawWhatTheLiveSaverDraws) {
  constexpr std::uint64_t kSeed = 3;
  constexpr int kFirst = 1;
  // How long the block lasts unrestarted: its fade-out is its last 2.9 s.
  std::int64_t block_end = 0;
  {
    RenderRun run(kWidth, kHeight, FakeFrontEnd::Boxes(), kSeed, TestRequestFor(kFirst));
    while (run.Frame()) {
    }
    block_end = run.frames();
  }
  ASSERT_GT(block_end, 400);
  const std::int64_t in_fade_out = block_end - 60;
  for (const std::vector<std::int64_t>& restarts :
       {std::vector<std::int64_t>{1}, {30}, {300}, {in_fade_out}, {1, 30, 300, 900}}) {
    RenderRun run(kWidth, kHeight, FakeFrontEnd::Boxes(), kSeed, TestRequestFor(kFirst));
    run.StopAfterBlocks(100);
    LiveSaver live(kSeed, kFirst);
    std::ostringstream trace;
    run.StartTrace(&trace);
    std::size_t next = 0;
    int compared = 0;
    for (std::int64_t frame = 1; frame <= restarts.back() + 700; ++frame) {
      ASSERT_TRUE(run.Frame());
      live.Frame();
      const bool restart_now = next < restarts.size() && frame == restarts[next];
      if (frame % 50 == 0 || restart_now) {
        ASSERT_EQ(Pixels(run.surface()), Pixels(live.surface())) << "frame " << frame << ", restarts from " << restarts.front();
        ++compared;
      }
      if (restart_now) {
        run.Restart();
        live.Restart();
        ++next;
      }
    }
    EXPECT_GT(compared, 10);
    std::size_t restart_lines = 0;
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) restart_lines += line == "restart";
    EXPECT_EQ(restart_lines, restarts.size());
  }
}

// Blocks that read a value an earlier pattern left (Size for 8, 6 and the
// block of 2 and 3; Phase, which 9, 4 and 3 write, for 7), restarted in the
// middle of a block once the value is set: the test request's block, first
// again after the restart, starts from the value the abandoned run left.
TEST(RenderRun, ARestartedBlockStartsFromWhatTheAbandonedRunLeft) {
  struct Case {
    int block;
    const char* variable;
    float WorkState::*value;
  };
  for (const Case& c : {Case{8, "Size", &WorkState::Size}, Case{7, "Phase", &WorkState::Phase},
                        Case{6, "Size", &WorkState::Size}, Case{3, "Size", &WorkState::Size}}) {
    RenderRun run(kWidth, kHeight, FakeFrontEnd::Boxes(), 5, TestRequestFor(c.block));
    run.StopAfterBlocks(100);
    EXPECT_EQ(run.state().*c.value, 0.0f) << "nothing has set it yet";
    // Well into a block, with the value set.
    int started = 0;
    std::int64_t into_block = 0;
    while (run.state().*c.value == 0.0f || into_block < 240) {
      ASSERT_TRUE(run.Frame());
      ASSERT_LT(run.frames(), 60 * 600) << "block " << c.block << ": no " << c.variable << " was ever set";
      into_block = run.blocks_started() == started ? into_block + 1 : 0;
      started = run.blocks_started();
    }
    const float left = run.state().*c.value;
    const int blocks_before = run.blocks_started();
    run.Restart();
    while (run.blocks_started() == blocks_before) ASSERT_TRUE(run.Frame());
    EXPECT_EQ(run.current_block(), c.block);
    EXPECT_EQ(run.state().*c.value, left) << "block " << c.block << " after the restart reads another " << c.variable;
  }
}

}  // namespace
}  // namespace tamaro::render
