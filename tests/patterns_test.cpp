#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine_fixture.h"
#include "patterns/patterns.h"

namespace tamaro {
namespace {

using testing::Rig;
using testing::RunToEnd;

using Body = Task (*)(RunTime&, WorkState&);

void RunBody(Rig& rig, Body body) {
  rig.ws.DegToRad = static_cast<float>(3.1415 / 180);
  Task t = body(rig.rt, rig.ws);
  RunToEnd(rig.rt, t);
}

// The first circle the trace shows, as "circle X Y R".
std::string FirstCircle(const Rig& rig) {
  for (const auto& line : rig.TraceLines())
    if (line.rfind("circle ", 0) == 0) return line.substr(0, line.rfind(' '));
  return "";
}

// Circles of radius exactly 1 before the n-th Rnd draw: one per step whose
// first ring is drawn.
int FirstRingsBeforeDraw(const Rig& rig, int draw) {
  int rnd = 0, rings = 0;
  for (const auto& line : rig.TraceLines()) {
    if (line.rfind("rnd ", 0) == 0 && ++rnd == draw) break;
    if (line.rfind("circle ", 0) == 0) {
      std::istringstream in(line.substr(7));
      float x, y, r;
      in >> x >> y >> r;
      rings += r == 1.0f;
    }
  }
  return rings;
}

TEST(SubMode, RndTimesTenOfExactlyFourAndAHalfGivesBoxes) {
  struct Case {
    float draw;
    int mode;
    float shape;
  };
  for (const Case& c : {Case{0.45f, 4, 1}, Case{0.46f, 5, 0}, Case{0.0f, 0, 1}, Case{0.96f, 10, 0}}) {
    Rig rig(8, 8);
    rig.rt.ScriptRnd({c.draw});
    DrawSubMode(rig.rt, rig.ws);
    EXPECT_EQ(rig.ws.Mode, c.mode) << c.draw;
    EXPECT_EQ(rig.ws.Shape, c.shape) << c.draw;
  }
}

// Pattern 8 moves by the Size it finds: 0 after start-up, so the first step
// stays put; after pattern 9 it moves straight down by 1.7 / 1.5 x Size.
TEST(Pattern8, FirstStepMovesByTheSizeTheBlockBeforeLeft) {
  for (auto [size, y] : {std::pair{0.0f, "180.25"}, std::pair{30.0f, "214.25"}}) {
    Rig rig(640, 360);
    rig.Trace();
    rig.ws.Size = size;
    rig.rt.ScriptRnd({0.9f, 0.5f, 0.5f});  // balls; origin (320, 180)
    RunBody(rig, Pattern8);
    EXPECT_EQ(FirstCircle(rig), std::string("circle 320.25 ") + y + " 1") << size;
  }
}

TEST(Pattern8, EdgeTestsAreStrict) {
  // Origin exactly on the right and bottom edges: the directions hold.
  Rig rig(640, 360);
  rig.Trace();
  rig.rt.ScriptRnd({0.9f, 1.0f, 1.0f});
  RunBody(rig, Pattern8);
  EXPECT_EQ(FirstCircle(rig), "circle 640.25 360.25 1");
}

// Pattern 7's end angle is round(Phase + 3600): with Phase never set, a pass
// has 360 steps when S = 10 and 180 when S = 20.
TEST(Pattern7, EmptyPhaseGivesThreeHundredSixtyOrOneHundredEightySteps) {
  for (auto [s_draw, steps] : {std::pair{0.0f, 360}, std::pair{0.999f, 180}}) {
    Rig rig(1000, 1000);
    rig.Trace();
    // Balls; the first anchor mid-screen, colour (377, 377, 377), then S.
    rig.rt.ScriptRnd({0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, s_draw});
    RunBody(rig, Pattern7);
    EXPECT_EQ(FirstRingsBeforeDraw(rig, 8), steps) << s_draw;
  }
}

TEST(Pattern7, FirstStepOfAPassAndOffScreenPoints) {
  Rig rig(640, 360);
  rig.Trace();
  rig.rt.ScriptRnd({0.9f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.0f});  // anchor (160, 90)
  RunBody(rig, Pattern7);
  // round(160 + 2 + sin 10 deg) = 162, round(90 + 2 + cos 10 deg) = 93; one ring of radius 1.
  EXPECT_EQ(FirstCircle(rig), "circle 162.2 93.2 1");

  // An anchor at the far corner: points right of the window draw nothing
  // and write the crossed edge.
  Rig off(100, 100);
  off.Trace();
  off.rt.ScriptRnd({0.9f, 0.999f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f});
  RunBody(off, Pattern7);
  for (const auto& line : off.TraceLines()) {
    if (line.rfind("circle ", 0) != 0) continue;
    std::istringstream in(line.substr(7));
    float x, y, r;
    in >> x >> y >> r;
    ASSERT_LE(x - r / 5, 100.0f) << line;
    ASSERT_LE(y - r / 5, 100.0f) << line;
  }
}

// Pattern 6 entered first moves by the random term alone.
TEST(Pattern6, FirstStepMovesByTheRandomTermAlone) {
  for (auto [size, expected] : {std::pair{0.0f, "circle 320.25 180.25 1"}, std::pair{15.0f, "circle 330.25 190.25 1"}}) {
    Rig rig(640, 360);
    rig.Trace();
    rig.ws.Size = size;
    // Balls; origin (320, 180); colour; moves of 15 - 0.375 x 40 = 0.
    rig.rt.ScriptRnd({0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.375f, 0.375f});
    RunBody(rig, Pattern6);
    EXPECT_EQ(FirstCircle(rig), expected) << size;
  }
}

TEST(Pattern6, LeftEdgeTurnsAndPushesBack) {
  Rig rig(640, 360);
  rig.Trace();
  // Origin (0, 180); the move of 15 - 0.9 x 40 = -21 crosses the left edge,
  // which turns the walk right and pushes it back by 0.75 x 40 = 30.
  rig.rt.ScriptRnd({0.9f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.375f, 0.75f});
  RunBody(rig, Pattern6);
  EXPECT_EQ(FirstCircle(rig), "circle 9.25 180.25 1");  // -21 + round(0.75 x 40) = 9
}

// Pattern 5: a spiral has floor(5500 / |step|) + 1 points: 276 for -20, 138
// for -40. On a tall window every point is on the screen and draws.
TEST(Pattern5, PointsPerSpiral) {
  for (auto [step_draw, points] : {std::pair{0.0f, 276}, std::pair{0.999f, 138}}) {
    Rig rig(2000, 3000);
    rig.Trace();
    // Balls; anchor (1000, 0 + 1000); colour; step.
    rig.rt.ScriptRnd({0.9f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, step_draw});
    RunBody(rig, Pattern5);
    EXPECT_EQ(FirstRingsBeforeDraw(rig, 8), points) << step_draw;
  }
}

// Ring loops of patterns 7, 6 and 5 end once all three channels are 0; the
// loops of pattern 8 run on in black.
TEST(Patterns, RingLoopsEndWhenTheColourIsSpent) {
  for (Body body : {Pattern7, Pattern6, Pattern5}) {
    Rig rig(320, 180);
    rig.Trace();
    rig.rt.Randomize();
    RunBody(rig, body);
    for (const auto& line : rig.TraceLines()) {
      if (line.rfind("circle ", 0) == 0 || line.rfind("box ", 0) == 0 || line.rfind("line ", 0) == 0) {
        ASSERT_NE(line.substr(line.size() - 6), "000000") << line;
      }
    }
  }
  bool black = false;
  for (std::uint64_t seed = 1; seed < 6 && !black; ++seed) {
    Rig rig(320, 180);
    rig.Trace();
    rig.host.seed = seed;
    rig.rt.Randomize();
    RunBody(rig, Pattern8);
    for (const auto& line : rig.TraceLines())
      black = black || (line.rfind("circle ", 0) == 0 && line.substr(line.size() - 6) == "000000");
  }
  EXPECT_TRUE(black) << "pattern 8 draws its spent rings in black";
}

}  // namespace
}  // namespace tamaro
