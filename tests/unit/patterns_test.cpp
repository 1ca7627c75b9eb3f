#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "engine_fixture.h"
#include "patterns/patterns.h"

namespace tamaro {
namespace {

using testing::Rig;
using testing::RunToEnd;

using Body = Task (*)(RunTime&, WorkState&);

void RunBody(Rig& rig, Body body) {
  rig.work.DegToRad = static_cast<float>(3.1415 / 180);
  Task t = body(rig.rt, rig.work);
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

// The circles of the trace as (x, y, r).
struct Ring {
  float x, y, r;
};
std::vector<Ring> Circles(const Rig& rig) {
  std::vector<Ring> rings;
  for (const auto& line : rig.TraceLines()) {
    if (line.rfind("circle ", 0) != 0) continue;
    std::istringstream in(line.substr(7));
    Ring ring{};
    in >> ring.x >> ring.y >> ring.r;
    rings.push_back(ring);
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
    DrawSubMode(rig.rt, rig.work);
    EXPECT_EQ(rig.work.Mode, c.mode) << c.draw;
    EXPECT_EQ(rig.work.Shape, c.shape) << c.draw;
  }
}

// Pattern 8 moves by the Size it finds: 0 after start-up, so the first step
// stays put; after pattern 9 it moves straight down by 1.7 / 1.5 x Size.
TEST(Pattern8, FirstStepMovesByTheSizeTheBlockBeforeLeft) {
  for (auto [size, y] : {std::pair{0.0f, "180.25"}, std::pair{30.0f, "214.25"}}) {
    Rig rig(640, 360);
    rig.Trace();
    rig.work.Size = size;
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
    rig.work.Size = size;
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

// Pattern 4: anchor and point at (0, 0). A coordinate of 0 stays 0, so every
// one of the sweep's 54 steps has Size 1 and draws a single circle (the
// base colour, 505 at most, outlasts the 54 fades of 9).
TEST(Pattern4, PointOnTheAnchorGivesOnePassAStep) {
  Rig rig(640, 360);
  rig.Trace();
  rig.rt.ScriptRnd({0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.999f, 0.999f, 0.999f, 0.5f});
  RunBody(rig, Pattern4);
  EXPECT_EQ(FirstRingsBeforeDraw(rig, 10), 54);
  std::vector<Ring> rings = Circles(rig);
  ASSERT_GE(rings.size(), 54u);
  for (std::size_t i = 0; i < 54; ++i) {
    EXPECT_EQ(rings[i].x, 0.2f);
    EXPECT_EQ(rings[i].y, 0.2f);
    EXPECT_EQ(rings[i].r, 1.0f);
  }
}

// The sweep starts at 180 degrees (Phase draw 0.5), where the wobble barely
// moves x. A point exactly on ScaleWidth - 10 draws; one a point beyond it
// draws nothing until the sweep brings it back (628 on the next step).
TEST(Pattern4, PointBeyondTheMarginDrawsAgainOnceBack) {
  struct Case {
    float x_draw;
    float first_x;
  };
  for (const Case& c : {Case{630.0f / 640, 630.2f}, Case{631.0f / 640, 628.2f}}) {
    Rig rig(640, 360);
    rig.Trace();
    rig.rt.ScriptRnd({0.9f, 0.0f, 0.0f, c.x_draw, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
    RunBody(rig, Pattern4);
    std::vector<Ring> rings = Circles(rig);
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(rings[0].x, c.first_x) << c.x_draw;
    EXPECT_EQ(rings[0].r, 1.0f) << c.x_draw;
    for (const Ring& ring : rings) ASSERT_LE(ring.x - ring.r / 5, 630.0f);
  }
}

// On a screen of 5760 points (7680 pixels at 96 DPI) a sweep centred on 90
// degrees carries x past 32767: it stays at 32767, never wraps, and draws
// nothing there. The surface is coarse so the test stays quick.
TEST(Pattern4, WobblePastThe16BitRangeSaturates) {
  Rig rig(768, 432, 9.6);
  ASSERT_EQ(rig.rt.ScaleWidth(), 5760.0f);
  rig.Trace();
  rig.work.DegToRad = static_cast<float>(3.1415 / 180);
  // Balls, anchor (0, 1620), point (5702, 1620), colour, Phase 10.
  rig.rt.ScriptRnd({0.9f, 0.0f, 0.5f, 0.99f, 0.5f, 0.5f, 0.5f, 0.5f, 350.0f / 360});
  Task t = Pattern4(rig.rt, rig.work);
  rig.rt.set_leaf(t.handle());
  Int16 widest = 0;
  while (!t.done() && rig.work.OuterCount < 1) {
    rig.rt.Grant(1);  // stop at every DoEvents
    rig.rt.leaf().resume();
    ASSERT_GE(rig.work.PosX, 0);
    widest = std::max(widest, rig.work.PosX);
  }
  EXPECT_EQ(widest, 32767);
  EXPECT_EQ(rig.work.Size, static_cast<float>(32767 / 20.0 + 1)) << "the distance saturates too";
  for (const Ring& ring : Circles(rig)) ASSERT_LE(ring.x - ring.r / 5, 5750.0f);
}

// Patterns 2 and 3 entered first (Size 0): the long steps stay put, the
// short ones move by the jitter alone, 30 x cos 0. Rnd x 10 of exactly 5
// gives the long steps.
TEST(Pattern3, FirstStepWithSizeZero) {
  for (auto [style_draw, first] : {std::pair{0.5f, "circle 320.2 180.2 1"}, std::pair{0.6f, "circle 350.2 180.2 1"}}) {
    Rig rig(640, 360);
    rig.Trace();
    rig.work.Size = 0;
    rig.rt.ScriptRnd({0.9f, 0.5f, 0.5f, style_draw, 0.5f, 0.5f, 0.5f});
    RunBody(rig, Pattern3);
    EXPECT_EQ(FirstCircle(rig), first) << style_draw;
    EXPECT_EQ(rig.work.Phase, style_draw > 0.5f ? 30.0f : 0.0f);
  }
}

// A window 15 points wide: x = 3 trips the left test (kicked to 13), then the
// right one (5 < 13, kicked back to 3), and the right one's direction wins:
// the next step moves left, to 0, and bounces twice again.
TEST(Pattern3, NarrowWindowTripsBothTestsOfAnAxis) {
  Rig rig(15, 360);
  rig.Trace();
  rig.work.Size = 0;
  rig.rt.ScriptRnd({0.9f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f});
  RunBody(rig, Pattern3);
  std::vector<Ring> rings = Circles(rig);
  std::vector<float> first_of_step;
  for (const Ring& ring : rings)
    if (ring.r == 1.0f) first_of_step.push_back(ring.x);
  ASSERT_GE(first_of_step.size(), 2u);
  EXPECT_EQ(first_of_step[0], 3.2f);
  EXPECT_EQ(first_of_step[1], 0.2f);
}

TEST(Pattern1, BandEdgesAreInside) {
  Rig rig(640, 360);
  struct Case {
    Int16 x, y;
    bool inside;
  };
  for (const Case& c : {Case{-10, 0, true}, Case{-11, 0, false}, Case{650, 0, true}, Case{651, 0, false},
                        Case{0, -10, true}, Case{0, -11, false}, Case{0, 370, true}, Case{0, 371, false}}) {
    EXPECT_EQ(InBand(rig.rt, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

// Bursts of 32 passes. From 211 all three channels run out on pass 27, where
// blue starts again at 20: that pass ends the burst, drawing nothing. With
// red and green from 219 they run out on pass 28, when blue is 12, so the
// burst goes on until blue starts again on pass 30. With red high it runs
// all 32 passes.
TEST(Pattern1, BurstEndsWhenBlueHasJustStartedAgain) {
  struct Case {
    float red, green, blue;
    int elements;
  };
  const float from219 = 8.0f / 255;
  for (const Case& c : {Case{0, 0, 0, 26}, Case{from219, from219, 0, 29}, Case{0.999f, 0, 0, 32}}) {
    Rig rig(1000, 360);
    rig.Trace();
    // Anchor (0, 0), circles, point (700, 0): x is 630 after the first step, Size 32.5.
    rig.rt.ScriptRnd({0.0f, 0.0f, 0.9f, 0.7f, 0.0f, c.red, c.green, c.blue});
    RunBody(rig, Pattern1);
    std::vector<Ring> rings = Circles(rig);
    ASSERT_GT(rings.size(), 2u);
    EXPECT_EQ(rings[0].x, 630.2f);
    int burst = 1;
    while (burst < int(rings.size()) && rings[burst].r != 1.0f) ++burst;
    EXPECT_EQ(burst, c.elements) << c.red;
  }
}

// Pattern 0: a candidate at the centre is always taken; a far one is taken
// only when u x Size <= 30 / Size.
TEST(Pattern0, AcceptanceRule) {
  struct Case {
    float u;
    const char* first;
  };
  for (const Case& c : {Case{0.5f, "circle 320.2 180.2 1"}, Case{0.0f, "circle 0.2 0.2 1"}}) {
    Rig rig(640, 360);
    rig.Trace();
    // Centre (320, 180), balls, copy pen; a candidate at (0, 0) (Size 85.33)
    // with u, then one at the centre with u close to 1.
    rig.rt.ScriptRnd({0.5f, 0.5f, 0.9f, 0.5f, 0.0f, 0.0f, c.u, 0.5f, 0.5f, 0.999f});
    RunBody(rig, Pattern0);
    EXPECT_EQ(FirstCircle(rig), c.first) << c.u;
  }
}

// The merge pen takes Rnd x 10 above 8: one run in five.
TEST(Pattern0, MergePenForDrawsAboveEight) {
  for (auto [draw, mode] : {std::pair{0.8f, "drawmode 13"}, std::pair{0.81f, "drawmode 15"}}) {
    Rig rig(64, 36);
    rig.Trace();
    rig.rt.ScriptRnd({0.5f, 0.5f, 0.9f, draw});
    RunBody(rig, Pattern0);
    auto lines = rig.TraceLines();
    auto width = std::find(lines.begin(), lines.end(), "drawwidth 3");
    auto pen = std::find_if(width, lines.end(), [](const std::string& l) { return l.rfind("drawmode ", 0) == 0; });
    ASSERT_NE(pen, lines.end());
    EXPECT_EQ(*pen, mode) << draw;
  }
}

}  // namespace
}  // namespace tamaro
