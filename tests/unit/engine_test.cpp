#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <random>

#include "engine/fade_out.h"
#include "engine/pacing_clock.h"
#include "engine_fixture.h"

namespace tamaro {
namespace {

using testing::FakeHost;
using testing::Rig;
using testing::RunToEnd;

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  auto it = std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), line);
  return static_cast<std::size_t>(it - lines.begin());
}

TEST(Sequencer, ChainRunsInOrderAndStartsAgainAtNine) {
  for (const char* request : {"T9", "T2", "T0"}) {
    Rig rig(64, 36);
    rig.host.request = request;
    rig.RunUntilBlocksStarted(11);
    std::vector<int> expected;
    int block = BlockForMode(request[1] - '0');
    for (int i = 0; i < 11; ++i, block = NextBlock(block)) expected.push_back(block);
    EXPECT_EQ(rig.started, expected) << request;
  }
  EXPECT_EQ(NextBlock(9), 8);
  EXPECT_EQ(NextBlock(4), 3);
  EXPECT_EQ(NextBlock(3), 1);
  EXPECT_EQ(NextBlock(0), 9);
}

TEST(Sequencer, EveryBlockStartsWithClearTitleAndLabelsHidden) {
  Rig rig(64, 36);
  rig.Trace();
  rig.host.request = "T4";
  rig.RunUntilBlocksStarted(4);
  auto lines = rig.TraceLines();
  for (int block : {4, 3, 1}) {
    std::size_t at = IndexOf(lines, "print " + std::string(BlockTitle(block)));
    ASSERT_LT(at, lines.size()) << block;
    EXPECT_EQ(lines[at - 1], "cls") << block;
  }
  EXPECT_EQ(rig.host.labels_hidden, int(rig.started.size()));  // once per preamble
}

TEST(Sequencer, BlockZeroIsFollowedByOneDoEventsBeforeNine) {
  Rig rig(64, 36);
  rig.Trace();
  rig.host.request = "T0";
  rig.RunUntilBlocksStarted(2);
  auto lines = rig.TraceLines();
  std::size_t cls9 = IndexOf(lines, "print 男達の挽歌 and Windows") - 1;
  ASSERT_EQ(lines[cls9], "cls");
  EXPECT_EQ(lines[cls9 - 1], "doevents");
  EXPECT_EQ(lines[cls9 - 2].rfind("circle ", 0), 0u) << "the fade-out's last circle comes just before";
}

// The first block's weights: 9 takes 9 and 10, the block of 2 and 3 takes
// both, 0 and 10 come with half weight.
TEST(Sequencer, FirstBlockWeights) {
  std::map<int, int> counts;
  constexpr int kRuns = 20000;
  for (int i = 0; i < kRuns; ++i) {
    Rig rig(16, 16);
    rig.host.seed = 1000 + std::uint64_t(i);
    rig.RunUntilBlocksStarted(1);
    ++counts[rig.started.at(0)];
  }
  const std::map<int, double> expected = {{9, 3 / 20.0}, {8, 2 / 20.0}, {7, 2 / 20.0}, {6, 2 / 20.0}, {5, 2 / 20.0},
                                          {4, 2 / 20.0}, {3, 4 / 20.0}, {1, 2 / 20.0}, {0, 1 / 20.0}};
  for (auto [block, p] : expected) EXPECT_NEAR(counts[block] / double(kRuns), p, 0.015) << "block " << block;
  EXPECT_EQ(counts.size(), expected.size());
}

TEST(Sequencer, ModeTenPassesThroughOneDoEventsAndNineDoesNot) {
  for (auto [draw, extra] : {std::pair{0.999f, true}, std::pair{0.9f, false}}) {
    Rig rig(16, 16);
    rig.Trace();
    rig.rt.ScriptRnd({draw});
    rig.RunUntilBlocksStarted(1);
    auto lines = rig.TraceLines();
    std::size_t at = IndexOf(lines, "randomize");
    ASSERT_LT(at + 3, lines.size());
    EXPECT_EQ(lines[at + 1].rfind("rnd ", 0), 0u);
    EXPECT_EQ(lines[at + 2], extra ? "doevents" : "cls") << draw;
    EXPECT_EQ(rig.started.at(0), 9);
  }
}

TEST(Sequencer, TestRequestOverridesTheDrawWhichIsStillMade) {
  struct Case {
    const char* caption;
    int block;
  };
  for (const Case& c : {Case{"T5", 5}, Case{"T3", 3}, Case{"T0", 0}, Case{"T9", 9}}) {
    Rig rig(16, 16);
    rig.Trace();
    rig.host.request = c.caption;
    rig.rt.ScriptRnd({0.6f});  // would be block 6
    rig.RunUntilBlocksStarted(1);
    auto lines = rig.TraceLines();
    std::size_t at = IndexOf(lines, "randomize");
    EXPECT_EQ(lines.at(at + 1), "rnd 0.6") << c.caption;
    EXPECT_EQ(rig.started.at(0), c.block) << c.caption;
  }
  EXPECT_EQ(TestRequestMode("T7"), 7);
  EXPECT_EQ(TestRequestMode("テスト?"), 0);
}

TEST(Sequencer, WaitsOneSecondOnTheFrontEndsClockBeforeSeeding) {
  Rig rig(16, 16);
  rig.Trace();
  rig.host.now = 86399.5;  // just before midnight of a time-of-day clock: still one second
  int frames = 0;
  auto seeded = [&] {
    auto lines = rig.TraceLines();
    return std::find(lines.begin(), lines.end(), "randomize") != lines.end();
  };
  while (!seeded()) {
    rig.Frame();
    ++frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_GE(frames, 61);  // the frame that reads the clock past the second seeds
  EXPECT_LE(frames, 62);
}

TEST(Sequencer, RestartKeepsWorkStateAndSettingsAndWaitsAgain) {
  Rig rig(320, 180);
  rig.host.request = "T9";
  rig.RunUntilBlocksStarted(1);
  for (int i = 0; i < 30; ++i) rig.Frame();  // well into pattern 9's strings
  ASSERT_EQ(rig.surface.draw_width(), 4);
  const WorkState before = rig.work;
  ASSERT_GT(before.Size, 0);

  rig.Activate();  // the hint closed: a new activation
  rig.Trace();
  for (int i = 0; i < 30; ++i) rig.Frame();  // half of the one-second wait
  EXPECT_EQ(rig.work.Size, before.Size);
  EXPECT_EQ(rig.work.Phase, before.Phase);
  EXPECT_EQ(rig.work.PosX, before.PosX);
  EXPECT_EQ(rig.work.Mode, before.Mode);
  EXPECT_EQ(rig.surface.draw_width(), 4);
  EXPECT_EQ(rig.surface.draw_mode(), kCopyPen);
  for (const auto& line : rig.TraceLines()) {
    if (line.rfind("tamaro-trace", 0) == 0 || line.rfind("window", 0) == 0) continue;
    EXPECT_EQ(line, "doevents");
  }
  rig.RunUntilBlocksStarted(2);
  EXPECT_EQ(rig.started, (std::vector<int>{9, 9}));  // the same test request again
}

// Counts the live frames of resumable runs while it exists.
struct FrameWatch {
  FrameWatch() { Task::frame_watch = &live; }
  ~FrameWatch() { Task::frame_watch = nullptr; }
  std::atomic<long> live{0};
};

// A restart drops the run wherever it stands: deep inside a pattern's ring
// loop, in a fade-out, in the wait. Afterwards only the new run's frame
// lives, and Stop frees that too.
TEST(RunModel, RestartsAtRandomYieldPointsLeaveOneLiveFrame) {
  std::mt19937 random(20261213);
  FrameWatch watch;
  {
    Rig rig(64, 36);
    ASSERT_EQ(watch.live, 1) << "the run started by the rig";
    long deepest = 0;
    for (int i = 0; i < 2000; ++i) {
      rig.host.request = TestRequestFor(static_cast<int>(random() % 10));
      rig.Activate();
      EXPECT_EQ(watch.live, 1) << "restart " << i;
      rig.host.now += 1.5;  // past the one-second wait
      const int frames = 1 + static_cast<int>(random() % 150);
      for (int f = 0; f < frames; ++f) rig.Frame();
      // The rest of a frame's budget, one DoEvents at a time, so restarts
      // land on every kind of yield point, not just where frames end.
      for (int k = static_cast<int>(random() % 64); k > 0; --k) rig.run.Resume(1);
      deepest = std::max(deepest, watch.live.load());
    }
    EXPECT_GE(deepest, 4) << "restarts reached nested runs: sequencer, block, body, ring stack";
    rig.Activate();
    EXPECT_EQ(watch.live, 1);
    rig.run.Stop();
    EXPECT_EQ(watch.live, 0);
  }
  EXPECT_EQ(watch.live, 0);
}

TEST(RunModel, TwoRunsGiveIdenticalTracesForOneSeed) {
  Rig a(320, 180), b(320, 180);
  a.Trace();
  b.Trace();
  a.host.seed = b.host.seed = 77;
  for (int i = 0; i < 600; ++i) {
    a.Frame();
    b.Frame();  // interleaved: any shared hidden state would show
  }
  EXPECT_EQ(a.trace.str(), b.trace.str());
  EXPECT_GT(a.TraceLines().size(), 1000u);
  EXPECT_EQ(std::vector<std::uint32_t>(a.surface.pixels(), a.surface.pixels() + 320 * 180),
            std::vector<std::uint32_t>(b.surface.pixels(), b.surface.pixels() + 320 * 180));
}

TEST(FadeOut, TraceOfATinyWindow) {
  Rig rig(4, 2);  // 4 x 2 points, Width 80 twips
  rig.Trace();
  rig.rt.ScriptRnd({0, 0, 0.5f});
  Task t = FadeOut(rig.rt, rig.work);
  RunToEnd(rig.rt, t);
  const std::vector<std::string> expected = {
      "tamaro-trace 1", "window 4 2 80 40", "drawwidth 6", "drawmode 15", "rnd 0", "rnd 0", "rnd 0.5",
      // blue 0.5 x 255 + 50 = 177.5, faded to 176.5 and 175.5: both round to the even 176
      "doevents", "doevents", "fbox 0 2 80 2 3131b0", "circle 2 1 2 3131b0",
      "doevents", "doevents", "fbox 0 0 80 0 3030b0", "circle 2 1 0 3030b0",
  };
  EXPECT_EQ(rig.TraceLines(), expected);
}

TEST(FadeOut, StepCountsAndSettingsLeftInForce) {
  struct Case {
    int height_px;
    double dpi;
    int steps;
    int mode_after;
  };
  const Case cases[] = {
      {576, 72, 289, -2},  // even height: last band at 0
      {577, 72, 289, -1},  // odd height: last band at 1
      {1, 200, 1, -2},     // under half a point: one step at 0
      {1, 72, 1, -1},
  };
  for (const Case& c : cases) {
    Rig rig(8, c.height_px, c.dpi);
    rig.Trace();
    Task t = FadeOut(rig.rt, rig.work);
    RunToEnd(rig.rt, t);
    auto lines = rig.TraceLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("fbox", 0) == 0; }), c.steps)
        << c.height_px;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "doevents"), 2 * c.steps);
    EXPECT_EQ(rig.work.Mode, c.mode_after);
    EXPECT_EQ(rig.surface.draw_width(), 6);
    EXPECT_EQ(rig.surface.draw_mode(), kMergePen);
  }
}

TEST(FadeOut, MergesIntoThePicture) {
  Rig rig(40, 30);
  rig.surface.back_colour = RGB(255, 255, 255);
  rig.surface.Cls();
  Task t = FadeOut(rig.rt, rig.work);
  RunToEnd(rig.rt, t);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(rig.surface.PixelAt(x, y), 0xFFFFFFu) << "white stays white";
  Rig black(40, 30);
  black.rt.ScriptRnd({1.0f - 1e-7f, 0, 0});  // red 305: saturated for a while
  Task u = FadeOut(black.rt, black.work);
  RunToEnd(black.rt, u);
  for (int y = 0; y < 30; ++y) ASSERT_EQ(black.surface.PixelAt(20, y) >> 16, 0xFFu) << "bands cover every row";
}

TEST(PacingClock, SixtyFramesASecondAndNoRaceAfterAStall) {
  PacingClock clock;
  clock.Restart(10.0);
  EXPECT_EQ(clock.FramesDue(10.0), 1);
  EXPECT_EQ(clock.FramesDue(10.0), 0);
  EXPECT_EQ(clock.FramesDue(10.0 + 1.5 / 60), 1);
  std::int64_t total = 2;
  for (int tick = 1; tick <= 1000; ++tick) total += clock.FramesDue(10.0 + tick * 0.001);  // a 1 ms timer
  EXPECT_EQ(total, 61);  // frames 0..60 of the first second
  EXPECT_EQ(clock.FramesDue(3600.0), PacingClock::kMaxBurst);
  EXPECT_EQ(clock.FramesDue(3600.0), 0);
  EXPECT_EQ(clock.FramesDue(3600.0 + 1.0 / 60), 1);
  EXPECT_EQ(clock.FramesDue(1.0), 0) << "a clock that went back";
  EXPECT_EQ(clock.FramesDue(std::nan("")), 0);
}

// The wakes of a paced animation: 30 a second on a grid from its start; a
// wake a little early or late does not move the grid, one far behind starts
// a new grid rather than racing.
TEST(WakeGrid, ThirtyASecondOnAGrid) {
  WakeGrid grid;
  grid.Start(10.0);
  EXPECT_EQ(grid.next(), 10.0);
  EXPECT_DOUBLE_EQ(grid.After(10.0), 10.0 + 1.0 / 30);
  EXPECT_DOUBLE_EQ(grid.After(10.0 + 1.0 / 30 + 0.004), 10.0 + 2.0 / 30) << "late: the grid stays";
  EXPECT_DOUBLE_EQ(grid.After(10.0 + 2.0 / 30 - 0.001), 10.0 + 3.0 / 30) << "a millisecond early counts";
  EXPECT_DOUBLE_EQ(grid.After(10.0 + 3.0 / 30 - 0.01), 10.0 + 3.0 / 30) << "too early: the same wake again";
  EXPECT_DOUBLE_EQ(grid.After(20.0), 20.0 + 1.0 / 30) << "far behind: a new grid";
  struct Case {
    double at, now;
    int milliseconds;
  };
  for (const Case& c : {Case{1.0, 1.0, 0}, Case{1.0, 2.0, 0}, Case{1.0334, 1.0, 34}, Case{1.0330001, 1.0, 34},
                        Case{kNoWake, 1.0, -1}, Case{1e12, 0.0, 86'400'000}})
    EXPECT_EQ(WakeDelayMilliseconds(c.at, c.now), c.milliseconds) << c.at << " " << c.now;
}

}  // namespace
}  // namespace tamaro
