#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/exit_hint.h"
#include "shell/pacing_clock.h"
#include "shell/saver_session.h"

namespace tamaro {
namespace {

TEST(CommandLine, DispatchTable) {
  struct Case {
    const char* line;
    StartAction action;
  };
  for (const Case& c : {
           Case{"/s", StartAction::RunSaver},      Case{"/S", StartAction::RunSaver},
           Case{"/c", StartAction::ShowConfig},    Case{"/C", StartAction::ShowConfig},
           Case{"", StartAction::ShowConfig},      Case{"/c:1234", StartAction::ShowConfig},
           Case{"/c 1234", StartAction::ShowConfig}, Case{"/C:7", StartAction::ShowConfig},
           Case{"/p", StartAction::EndAtOnce},     Case{"/P 1234", StartAction::EndAtOnce},
           Case{"/Pxyz", StartAction::EndAtOnce},  Case{"/p1", StartAction::EndAtOnce},
           Case{"/s ", StartAction::Unknown},      Case{"/s 5", StartAction::Unknown},
           Case{"/Save", StartAction::Unknown},    Case{"/a", StartAction::Unknown},
           Case{"/", StartAction::Unknown},        Case{"s", StartAction::Unknown},
           Case{"/c:", StartAction::Unknown},      Case{"/c:12x", StartAction::Unknown},
           Case{"/c;rm -rf", StartAction::Unknown}, Case{"/cc", StartAction::Unknown},
       }) {
    EXPECT_EQ(Dispatch(c.line), c.action) << '"' << c.line << '"';
  }
  EXPECT_EQ(SettingsWindow("/c:1234"), 1234u);
  EXPECT_EQ(SettingsWindow("/C 65538"), 65538u);
  for (const char* line : {"/c", "/c:0", "/c:", "/s", "/c:99999999999999999999999", "/c:12x"})
    EXPECT_FALSE(SettingsWindow(line)) << line;
  EXPECT_EQ(CommandLineText({}), "");
  EXPECT_EQ(CommandLineText({"/p", "1234"}), "/p 1234");
  EXPECT_EQ(Dispatch(CommandLineText({"/s", "5"})), StartAction::Unknown);
}

TEST(ExitHint, KeysAndGeometry) {
  EXPECT_EQ(HintKeyAction(0), HintKey::Nothing);
  EXPECT_EQ(HintKeyAction(27), HintKey::EndProgram);
  for (char32_t c : {U'\r', U' ', U'a', U'あ', char32_t(8)}) EXPECT_EQ(HintKeyAction(c), HintKey::Close);
  // 4515 x 510 twips at 96 DPI, centred on a 1920 x 1080 window.
  EXPECT_EQ(HintRect(1920, 1080, 96.0 / 1440), (Rect{809, 523, 1110, 557}));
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

// A front-end that records what the session asks of it.
struct FakeFrontEnd : SaverFrontEnd {
  void ShowCursor(bool visible) override { calls.push_back(visible ? "show cursor" : "hide cursor"); }
  void ShowHint() override { calls.push_back("show hint"); }
  void CloseHint() override { calls.push_back("close hint"); }
  void EndProgram() override { calls.push_back("end"); }
  std::string TestRequest() override { return request; }
  double Now() override { return now; }
  std::uint64_t RandomSeed() override { return 7; }
  std::vector<std::string> calls;
  std::string request = "T9";
  double now = 0;
};

struct SessionRig {
  SessionRig() : surface(640, 360, ScaleUnit::Points, 72.0), session(surface, front_end) {
    session.run_time().on_block_start = [this](int b) { started.push_back(b); };
    session.Activated();
  }
  // Displays `seconds` at 60 frames a second.
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      front_end.now += 1.0 / 60;
      session.Tick();
    }
  }
  bool Called(const std::string& call) const {
    return std::find(front_end.calls.begin(), front_end.calls.end(), call) != front_end.calls.end();
  }
  FakeFrontEnd front_end;
  Surface surface;
  SaverSession session;
  std::vector<int> started;
};

TEST(SaverSession, TheEleventhMouseMoveBringsTheHintAndTheCountStartsAgain) {
  SessionRig rig;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) rig.session.MouseMove();
    EXPECT_FALSE(rig.session.hint_up()) << round;
    rig.session.MouseMove();
    ASSERT_TRUE(rig.session.hint_up()) << round;
    rig.session.MouseMove();  // the hint is modal: the saver window sees nothing
    EXPECT_EQ(rig.session.state().MoveCount, 11);
    rig.session.HintTimer();
    EXPECT_FALSE(rig.session.hint_up());
    EXPECT_EQ(rig.session.state().MoveCount, 0);
  }
  // A key brings it whatever the count.
  rig.session.KeyDown();
  EXPECT_TRUE(rig.session.hint_up());
}

TEST(SaverSession, HintKeys) {
  struct Case {
    char32_t character;
    bool still_up;
    bool ended;
  };
  for (const Case& c : {Case{0, true, false}, Case{U'\r', false, false}, Case{U'x', false, false}, Case{27, true, true}}) {
    SessionRig rig;
    rig.session.KeyDown();
    rig.session.HintKeyPress(c.character);
    EXPECT_EQ(rig.session.hint_up(), c.still_up) << int(c.character);
    EXPECT_EQ(rig.Called("end"), c.ended) << int(c.character);
  }
}

// While the hint is up the picture stands still; when it closes its area is
// black and the sequencer starts again after the one-second wait, with the
// same test request.
TEST(SaverSession, HintFreezesThenRestartsWithTheWait) {
  SessionRig rig;
  rig.Run(3.0);
  ASSERT_EQ(rig.started, std::vector<int>{9});
  const Rect hint = rig.session.hint_rect();
  rig.surface.FilledBox(0, 0, 640, 360, RGB(255, 255, 255));
  rig.surface.TakeChanged();
  rig.session.KeyDown();
  const std::uint64_t written = rig.surface.pixels_written();
  rig.Run(10.0);
  EXPECT_EQ(rig.surface.pixels_written(), written);
  EXPECT_TRUE(rig.surface.TakeChanged().empty());

  rig.session.HintKeyPress(U' ');
  EXPECT_EQ(rig.surface.PixelAt((hint.x0 + hint.x1) / 2, (hint.y0 + hint.y1) / 2), 0u);
  EXPECT_EQ(rig.surface.PixelAt(hint.x0 - 1, hint.y0), 0xFFFFFFu) << "outside the hint the picture stays";
  rig.Run(0.95);
  EXPECT_EQ(rig.started.size(), 1u) << "the one-second wait";
  rig.Run(0.1);
  EXPECT_EQ(rig.started, (std::vector<int>{9, 9}));
}

// Every ring hides the cursor; a mouse move shows it until the next ring.
// A key gives back the cursor that SavedCursor holds.
TEST(SaverSession, CursorHiddenByRingsShownByMoves) {
  SessionRig rig;
  rig.Run(2.0);
  EXPECT_FALSE(rig.session.cursor_visible());
  rig.session.MouseMove();
  EXPECT_TRUE(rig.session.cursor_visible());
  rig.Run(0.1);
  EXPECT_FALSE(rig.session.cursor_visible());
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"hide cursor", "show cursor", "hide cursor"}));
  rig.session.KeyDown();  // SavedCursor is none after two rings in a row
  EXPECT_FALSE(rig.session.cursor_visible());
  ASSERT_TRUE(rig.session.hint_up());
  // Under the hint a mouse move shows the cursor, as the system sets it on
  // every move; it counts nothing.
  const float count = rig.session.state().MoveCount;
  rig.session.MouseMove();
  EXPECT_TRUE(rig.session.cursor_visible());
  EXPECT_EQ(rig.session.state().MoveCount, count);
}

// The activation is raised when the window is shown and when the hint over
// it closes, not when the user comes back from another application: a
// second report while the run goes on changes nothing.
TEST(SaverSession, OnlyShowingAndTheHintClosingStartARun) {
  SessionRig rig;
  rig.Run(1.5);
  ASSERT_EQ(rig.started.size(), 1u);
  const std::uint64_t before = rig.surface.pixels_written();
  for (int i = 0; i < 3; ++i) {
    rig.session.Activated();
    rig.Run(0.5);
  }
  EXPECT_EQ(rig.started.size(), 1u);
  EXPECT_GT(rig.surface.pixels_written(), before) << "the run goes on";
  rig.session.KeyDown();
  rig.session.Activated();  // reported while the hint is up: still nothing
  rig.session.HintKeyPress(U'x');
  rig.Run(1.2);
  EXPECT_EQ(rig.started.size(), 2u);
}

}  // namespace
}  // namespace tamaro
