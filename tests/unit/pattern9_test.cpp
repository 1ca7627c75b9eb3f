#include <gtest/gtest.h>

#include <sstream>

#include "engine_fixture.h"
#include "patterns/patterns.h"

namespace tamaro {
namespace {

using testing::Rig;
using testing::RunToEnd;

void RunPattern9(Rig& rig) {
  rig.work.DegToRad = static_cast<float>(3.1415 / 180);
  Task t = Pattern9(rig.rt, rig.work);
  RunToEnd(rig.rt, t);
}

// Per string: one DoEvents and six draws; per step: one DoEvents; per ring:
// DoEvents, hide the cursor, draw. Counted from the trace.
TEST(Pattern9, NineStepsPerStringAndTwentySixToThirtyTwoRings) {
  for (std::uint64_t seed : {3u, 4u}) {  // one run of balls, one of boxes
    Rig rig(480, 270);
    rig.Trace();
    rig.host.seed = seed;
    rig.rt.Randomize();
    RunPattern9(rig);
    auto lines = rig.TraceLines();
    int strings = 0, steps = 0, rings = 0, shapes = 0;
    std::vector<int> steps_per_string, rings_per_step;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != "doevents") continue;
      const std::string& next = lines[i + 1];
      if (next.rfind("rnd ", 0) == 0) {  // a string begins
        if (strings++) steps_per_string.push_back(steps);
        steps = 0;
      } else if (next == "doevents") {  // a step begins, its first ring follows
        if (steps++ || strings > 1) rings_per_step.push_back(rings);
        rings = 0;
      } else if (next == "hidecursor") {
        ++rings;
        ASSERT_TRUE(lines[i + 2].rfind("circle ", 0) == 0 || lines[i + 2].rfind("box ", 0) == 0) << lines[i + 2];
        ++shapes;
      }
    }
    steps_per_string.push_back(steps);
    rings_per_step.push_back(rings);
    EXPECT_EQ(strings, 401);
    for (int s : steps_per_string) ASSERT_EQ(s, 9);
    for (std::size_t k = 1; k < rings_per_step.size(); ++k) {
      ASSERT_GE(rings_per_step[k], 26) << k;
      ASSERT_LE(rings_per_step[k], 32) << k;
    }
    EXPECT_EQ(rig.work.OuterCount, 401.0f);
    EXPECT_GE(rig.work.Size, 5.0f);
    EXPECT_GT(rig.work.Phase, -180.0f);
    EXPECT_LE(rig.work.Phase, 0.0f);
  }
}

TEST(Pattern9, ReadsNothingThatAnEarlierPatternLeft) {
  Rig fresh(320, 180), used(320, 180);
  used.work.Size = 77;
  used.work.Phase = -33;
  used.work.PosX = 1234;
  used.work.Mode = -2;
  used.work.BaseRed = 300;
  for (Rig* rig : {&fresh, &used}) {
    rig->Trace();
    rig->rt.Randomize();
    RunPattern9(*rig);
  }
  EXPECT_EQ(fresh.trace.str(), used.trace.str());
}

TEST(Pattern9, BoxesHaveBothCornersOnTheDiagonalAndRingsFadeByEight) {
  Rig rig(320, 180);
  rig.Trace();
  // Sub-mode 0.3 x 10 = 3: boxes. Origin at (0, 0); the first string at
  // (0.5 x 320, 0.5 x 180) with base colour (150, 50, 50) and Phase 0.
  rig.rt.ScriptRnd({0.3f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0});
  RunPattern9(rig);
  auto lines = rig.TraceLines();
  // Step at angle 0: no move across; PosY + 0; Size = (90 + 160)/40 + 5 = 11.25.
  std::size_t first = 0;
  while (lines[first].rfind("box ", 0) != 0) ++first;
  float x1, y1, x2, y2;
  std::string kind, colour;
  std::istringstream(lines[first]) >> kind >> x1 >> y1 >> x2 >> y2 >> colour;
  EXPECT_EQ(x1, y1);
  EXPECT_EQ(x2, y2);
  EXPECT_EQ(x1, 160 - 1.0f);
  EXPECT_EQ(x2, 90 + 1.0f);
  // Red round(150 + 22.5) = 172 (ties to even), faded by 8: 164 = a4; green
  // and blue 50 + 22.5 - 8 = 64.5, rounded to even: 64 = 40.
  EXPECT_EQ(colour, "a44040");
}

}  // namespace
}  // namespace tamaro
