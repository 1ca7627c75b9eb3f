#include <gtest/gtest.h>

#include "log_lines.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialog/controls.h"
#include "dialog/corner_animation.h"
#include "dialog/dialog_session.h"
#include "engine_fixture.h"
#include "shell/sequencer.h"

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

struct Ball {
  int rings = 0;
  float reach = 0;  // farthest right or bottom edge of its rings
};

// The balls a trace shows: five draws open each ball.
std::vector<Ball> BallsOf(const std::string& trace, int* doevents = nullptr) {
  std::istringstream in(trace);
  std::vector<Ball> balls;
  int draws = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == "doevents" && doevents) ++*doevents;
    if (line.rfind("rnd", 0) == 0 && ++draws % 5 == 1) balls.emplace_back();
    if (line.rfind("circle ", 0) == 0) {
      ++balls.back().rings;
      std::istringstream shape(line.substr(7));
      float x, y, r;
      shape >> x >> y >> r;
      balls.back().reach = std::max({balls.back().reach, x + r, y + r});
    }
  }
  return balls;
}

// Six balls of 14 to 20 rings each, every ring after a DoEvents, in the
// corner zone of about 650 twips; DrawWidth 2 and the copy pen.
TEST(CornerAnimation, SixBallsInTheCorner) {
  for (float scale : {1.0f, 2.0f}) {
    Surface surface(328, 336, ScaleUnit::Twips, 96.0);
    tamaro::testing::FakeHost host;
    RunTime rt(surface, host);
    std::ostringstream trace;
    rt.StartTrace(&trace);
    tamaro::Run run(rt);
    run.Start(CornerBalls(rt, kOuterWidthTwips * scale, kOuterHeightTwips * scale));
    int resumes = 0;
    while (run.Resume(1)) ++resumes;  // one yield at a time
    EXPECT_EQ(surface.draw_width(), 2);
    EXPECT_EQ(surface.draw_mode(), kCopyPen);

    int doevents = 0, rings = 0;
    const std::vector<Ball> balls = BallsOf(trace.str(), &doevents);
    ASSERT_EQ(balls.size(), 6u);
    for (const Ball& b : balls) {
      EXPECT_GE(b.rings, 14);
      EXPECT_LE(b.rings, 20);
      EXPECT_LT(b.reach, 700 * scale);  // the zone follows the outer size
      rings += b.rings;
    }
    // One per ball, one per ring, and one for a ring loop that ends spent.
    EXPECT_GE(doevents, 6 + rings);
    EXPECT_LE(doevents, 12 + rings);
    EXPECT_EQ(resumes, doevents) << "a yield at every DoEvents";
  }
}

struct FakeDialog : DialogFrontEnd {
  void ShowFrameCaption(std::string_view caption) override { calls.push_back("caption " + std::string(caption)); }
  void HideDialog() override { calls.push_back("hide"); }
  void ShowSaver() override { calls.push_back("saver"); }
  void EndProgram() override { calls.push_back("end"); }
  void WakeAt(double at) override { wake = at; }
  double wake = kNoWake;
  std::vector<std::string> calls;
};

struct DialogRig {
  DialogRig() : session(front_end, 96.0, 1.0, 0xD4D0C8) { session.run_time().StartTrace(&trace); }
  // Wakes at `per_second` until the animation is done; its frames.
  int Wakes(int per_second = 60) {
    int n = 0;
    while ((session.Wake(now += 1.0 / per_second) < kNoWake)) ++n;
    return n;
  }
  void Activate() { session.Activated(kOuterPixels[0], kOuterPixels[1], now); }
  static constexpr int kOuterPixels[2] = {328, 336};  // 4920 x 5040 twips at 96 DPI
  double now = 0;
  FakeDialog front_end;
  DialogSession session;
  std::ostringstream trace;
};

// The one generator goes on: a second activation draws six new balls, not
// the first six again.
TEST(DialogSession, EachActivationDrawsNewBalls) {
  DialogRig rig;
  rig.Activate();
  EXPECT_GE(rig.Wakes(240), 1) << "the animation spreads over several frames";
  const std::string first = std::exchange(rig.trace, std::ostringstream{}).str();
  rig.session.run_time().StartTrace(&rig.trace);
  rig.Activate();
  rig.Wakes();
  const std::string second = rig.trace.str();
  ASSERT_EQ(BallsOf(first).size(), 6u);
  ASSERT_EQ(BallsOf(second).size(), 6u);
  auto draws = [](const std::string& t) {
    std::vector<std::string> rnd;
    std::istringstream in(t);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("rnd", 0) == 0) rnd.push_back(line);
    return rnd;
  };
  EXPECT_NE(draws(first), draws(second));
}

// A test button writes the request, hides the dialog and shows the saver;
// the animation never goes on. OK and the close box end the program.
TEST(DialogSession, ButtonsAndClose) {
  DialogRig rig;
  EXPECT_EQ(rig.session.test_request(), kNoTestRequest);
  rig.Activate();
  EXPECT_EQ(rig.front_end.wake, rig.now) << "the first frame is due at once";
  ASSERT_TRUE((rig.session.Wake(rig.now += 1.0 / 240) < kNoWake)) << "the first frame: still drawing";
  EXPECT_GT(rig.front_end.wake, rig.now);
  rig.session.TestButton(5);
  EXPECT_EQ(rig.front_end.wake, kNoWake) << "nothing wakes for the dialog once the saver has taken over";
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"caption T5", "hide", "saver"}));
  EXPECT_EQ(rig.session.test_request(), "T5");
  EXPECT_FALSE(rig.session.animating());
  EXPECT_FALSE((rig.session.Wake(rig.now += 1.0 / 60) < kNoWake));

  for (bool ok : {true, false}) {
    DialogRig other;
    other.Activate();
    ok ? other.session.Ok() : other.session.Close();
    EXPECT_EQ(other.front_end.calls, std::vector<std::string>{"end"}) << ok;
  }
}

// Enter and Space press the focused button; other keys and controls that
// are no button do nothing.
TEST(DialogSession, EnterPressesTheFocusedButton) {
  using Key = DialogSession::Key;
  struct Case {
    const char* control;
    Key key;
    std::vector<std::string> calls;
  };
  for (const Case& c : {
           Case{"Command1", Key::Enter, {"end"}},
           Case{"Command1", Key::Space, {"end"}},
           Case{"Command2(0)", Key::Enter, {"caption T0", "hide", "saver"}},
           Case{"Command1", Key::Other, {}},
           Case{"Text1", Key::Enter, {}},
           Case{"Frame1", Key::Enter, {}},
           Case{"nothing", Key::Enter, {}},
       }) {
    DialogRig rig;
    EXPECT_EQ(rig.session.KeyOnFocus(c.control, c.key), !c.calls.empty()) << c.control;
    EXPECT_EQ(rig.front_end.calls, c.calls) << c.control;
  }
}

// The corner animation keeps its own pace: its frames of work are due at 60
// a second whatever the front-end's wake rate, so it ends at the first wake
// after its last frame is due, not after as many wakes as it has frames.
// The event log says when it is done, once.
TEST(DialogSession, TheCornerKeepsOnePaceWhateverTheWakeRate) {
  int work_frames = 0;
  {
    DialogRig rig;
    rig.Activate();
    while ((rig.session.Wake(rig.now += 1.0 / 600) < kNoWake)) {
    }
    work_frames = static_cast<int>(std::lround(rig.now * 60)) + 1;
  }
  ASSERT_GE(work_frames, 2) << "the animation spreads over several frames";
  {  // woken when it asks: done as its last frame is due, in one wake a frame
    DialogRig rig;
    rig.Activate();
    int wakes = 0;
    while (rig.front_end.wake < kNoWake && wakes < 1000) {
      rig.now = rig.front_end.wake;
      rig.session.Wake(rig.now);
      ++wakes;
    }
    EXPECT_NEAR(rig.now, (work_frames - 1) / 60.0, 1e-9);
    EXPECT_EQ(wakes, work_frames);
  }
  LogLines log;
  for (int per_second : {60, 30, 20}) {
    DialogRig rig;
    rig.Activate();
    rig.Wakes(per_second);
    EXPECT_LE(rig.now, (work_frames - 1) / 60.0 + 1.0 / per_second + 1e-9) << per_second << " wakes a second";
  }
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "corner done"), 3);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "corner animation"), 3);
}

// The dialog's event lines: a button pressed by Enter says so before the
// press, a test button says its index, OK and the close box say theirs.
TEST(DialogSession, EventLines) {
  LogLines log;
  {
    DialogRig rig;
    rig.session.Shown();
    rig.session.Focused("Command1");
    rig.session.KeyOnFocus("Command2(3)", DialogSession::Key::Enter);
    rig.session.KeyOnFocus("Text1", DialogSession::Key::Enter);
    rig.session.Ok();
    rig.session.Close();
  }
  EXPECT_EQ(log.lines, (std::vector<std::string>{"dialog shown", "focus Command1", "enter Command2(3)", "test 3", "ok",
                                             "closed"}));
}

}  // namespace
}  // namespace tamaro::dialog
