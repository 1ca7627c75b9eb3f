#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "dialog/controls.h"
#include "dialog/corner_animation.h"
#include "dialog/test_request.h"
#include "engine/sequencer.h"

namespace tamaro::dialog {
namespace {

TEST(ControlTable, ButtonsAndFocusOrder) {
  std::set<std::string_view> names;
  std::vector<int> indices;
  const Control* frame = Find("Frame1");
  ASSERT_NE(frame, nullptr);
  for (const Control& c : kControls) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    if (c.kind != Kind::TestButton) continue;
    indices.push_back(c.index);
    // Inside the frame's border.
    EXPECT_GT(c.left, frame->left) << c.name;
    EXPECT_GT(c.top, frame->top) << c.name;
    EXPECT_LT(c.left + c.width, frame->left + frame->width) << c.name;
    EXPECT_LT(c.top + c.height, frame->top + frame->height) << c.name;
  }
  // Nine numbers falling from 9 at the top left, column by column; no 2.
  EXPECT_EQ(indices, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 1, 0}));
  for (std::string_view name : kFocusOrder) EXPECT_NE(Find(name), nullptr) << name;
  EXPECT_EQ(kFocusOrder.front(), "Command1");
}

// Every control stands whole inside the client area; only the text box,
// which the table runs past the right edge, is cut back to the frame's edge.
TEST(ControlTable, EveryControlShowsWhole) {
  for (const Control& c : kControls) {
    const Place at = PlaceOf(c);
    EXPECT_LE(at.left + at.width, kClientWidthTwips) << c.name;
    EXPECT_LE(at.top + at.height, kClientHeightTwips) << c.name;
    if (c.name != "Text1") {
      EXPECT_EQ(at.width, c.width) << c.name;
    }
  }
  const Place text = PlaceOf(*Find("Text1"));
  EXPECT_EQ(text.left + text.width, Find("Frame1")->left + Find("Frame1")->width);
}

TEST(ControlTable, TextsByteForByte) {
  // Half-width katakana, a plain ASCII plus, full-width letters.
  EXPECT_EQ(Find("Command2(8)")->text, "\xe9\x96\xa2\xe7\xaf\x80or\xef\xbe\x8b\xef\xbe\x9f\xef\xbe\x97\xef\xbe\x90\xef\xbd\xaf\xef\xbe\x84\xef\xbe\x9e");
  EXPECT_EQ(Find("Command2(3)")->text.back(), '+');
  EXPECT_EQ(Find("Command1")->text, "\xef\xbc\xaf\xef\xbc\xab");
  EXPECT_EQ(Find("Frame1")->text, kNoTestRequest);
  EXPECT_EQ(Find("Text1")->text.substr(0, 4), "URL ");
  EXPECT_EQ(TwipsToPixels(kOuterWidthTwips, 96), 328);
  EXPECT_EQ(TwipsToPixels(kOuterHeightTwips, 144), 504);
}

// What a button writes is what the sequencer reads: button 3 starts the
// block of patterns 2 and 3, button 0 pattern 0.
TEST(TestRequest, ButtonsStartTheirPattern) {
  for (const Control& c : kControls) {
    if (c.kind != Kind::TestButton) continue;
    const std::string request = TestRequestFor(c.index);
    EXPECT_EQ(request.substr(1), std::to_string(c.index));
    EXPECT_EQ(request.front(), 'T');
    EXPECT_EQ(BlockForMode(TestRequestMode(request)), c.index) << request;
  }
}

// Six balls of 14 to 20 rings each, every ring after a DoEvents, in the
// corner zone of about 650 twips; DrawWidth 2 and the copy pen.
TEST(CornerAnimation, SixBallsInTheCorner) {
  for (float scale : {1.0f, 2.0f}) {
    Surface surface(328, 336, ScaleUnit::Twips, 96.0);
    CornerAnimation animation(surface);
    std::ostringstream trace;
    animation.run_time().StartTrace(&trace);
    animation.Start(kOuterWidthTwips * scale, kOuterHeightTwips * scale);
    int resumes = 0;
    while (animation.Resume(1)) ++resumes;  // one yield at a time
    EXPECT_EQ(surface.draw_width(), 2);
    EXPECT_EQ(surface.draw_mode(), kCopyPen);

    std::istringstream in(trace.str());
    int balls = 0, rings = 0, doevents = 0;
    std::vector<int> per_ball;
    float reach = 0;
    for (std::string line; std::getline(in, line);) {
      if (line == "doevents") ++doevents;
      if (line.rfind("rnd", 0) == 0 && ++balls % 5 == 1) per_ball.push_back(0);
      if (line.rfind("circle ", 0) == 0) {
        ++rings;
        ++per_ball.back();
        std::istringstream shape(line.substr(7));
        float x, y, r;
        shape >> x >> y >> r;
        reach = std::max({reach, x + r, y + r});
      }
    }
    ASSERT_EQ(per_ball.size(), 6u);
    for (int n : per_ball) {
      EXPECT_GE(n, 14);
      EXPECT_LE(n, 20);
    }
    // One per ball, one per ring, and one for a ring loop that ends spent.
    EXPECT_GE(doevents, 6 + rings);
    EXPECT_LE(doevents, 12 + rings);
    EXPECT_EQ(resumes, doevents) << "a yield at every DoEvents";
    EXPECT_LT(reach, 700 * scale);  // the zone follows the outer size
  }
}

}  // namespace
}  // namespace tamaro::dialog
