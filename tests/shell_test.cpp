#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/exit_hint.h"
#include "engine/pacing_clock.h"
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
           Case{"--help", StartAction::ShowHelp},  Case{"-h", StartAction::ShowHelp},
           Case{"--help /s", StartAction::Unknown},
       }) {
    EXPECT_EQ(Dispatch(c.line), c.action) << '"' << c.line << '"';
  }
  EXPECT_EQ(Dispatch("--root"), StartAction::DrawInto);
  // The daemon's own conventions: one dash, and "-window" before the id.
  for (const char* line : {"-root", "-window-id 0x2a", "-window -window-id 42", "--window --window-id 42", "-window -root"})
    EXPECT_EQ(Dispatch(line), StartAction::DrawInto) << line;
  for (const char* line : {"-window", "-root 5", "-rooted", "-window-idx 4", "---root"})
    EXPECT_EQ(Dispatch(line), StartAction::Unknown) << line;
  EXPECT_EQ(HackWindow("-window -window-id 0x2a", ""), 42u);
  EXPECT_EQ(HackWindow("-root", "0x400007"), 0x400007u);
  // Started by the daemon with no argument: its window, not the dialog.
  EXPECT_EQ(Dispatch("", true), StartAction::DrawInto);
  EXPECT_EQ(Dispatch("", false), StartAction::ShowConfig);
  EXPECT_EQ(HackWindow("", "0x400007"), 0x400007u);
  EXPECT_EQ(Dispatch("--window-id 0x2a"), StartAction::DrawInto);
  EXPECT_EQ(Dispatch("--rooted"), StartAction::Unknown);
  EXPECT_EQ(HackWindow("--window-id 0x2a", ""), 42u);
  EXPECT_EQ(HackWindow("--window-id 42", "0x99"), 42u);
  EXPECT_EQ(HackWindow("--root", "0x400007"), 0x400007u);
  EXPECT_EQ(HackWindow("--root", "4194311"), 4194311u);
  EXPECT_EQ(HackWindow("--root", ""), 0u) << "no daemon: the root window";
  for (const char* line : {"--window-id", "--window-id ", "--window-id 0", "--window-id 12z", "--window-id -5",
                           "--window-id 0x", "--window-id 99999999999999999999999", "/s"})
    EXPECT_FALSE(HackWindow(line, "")) << line;
  EXPECT_FALSE(HackWindow("--root", "not a window"));
  EXPECT_EQ(SettingsWindow("/c:1234"), 1234u);
  EXPECT_EQ(SettingsWindow("/C 65538"), 65538u);
  for (const char* line : {"/c", "/c:0", "/c:", "/s", "/c:99999999999999999999999", "/c:12x"})
    EXPECT_FALSE(SettingsWindow(line)) << line;
  EXPECT_EQ(CommandLineText({}), "");
  EXPECT_EQ(CommandLineText({"/p", "1234"}), "/p 1234");
  // The seed setting: plain decimal within 64 bits, nothing else.
  EXPECT_EQ(SeedSetting("7"), 7u);
  EXPECT_EQ(SeedSetting("18446744073709551615"), 18446744073709551615u);
  for (const char* text : {"", "-1", "+1", "12x", " 7", "0x10", "18446744073709551616"})
    EXPECT_EQ(SeedSetting(text), std::nullopt) << text;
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
struct FakeFrontEnd : SessionOutput {
  void ShowCursor(bool visible) override { calls.push_back(visible ? "show cursor" : "hide cursor"); }
  void ShowHint(WindowId on) override {
    calls.push_back("show hint");
    hint_on = on;
  }
  void CloseHint() override { calls.push_back("close hint"); }
  void EndProgram() override { calls.push_back("end"); }
  std::string TestRequest() override { return request; }
  double Now() override { return now; }
  std::uint64_t RandomSeed() override { return 7; }
  std::vector<std::string> calls;
  std::string request = "T9";
  double now = 0;
  WindowId hint_on = -1;
};

struct SessionRig {
  SessionRig() : surface(640, 360, ScaleUnit::Points, 72.0), session(front_end) {
    window = session.AddWindow(surface);
    session.on_block_start = [this](WindowId, int b) { started.push_back(b); };
    session.Activated();
  }
  // Displays `seconds` at 60 frames a second.
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      front_end.now += 1.0 / 60;
      session.Tick(front_end.now);
    }
  }
  bool Called(const std::string& call) const {
    return std::find(front_end.calls.begin(), front_end.calls.end(), call) != front_end.calls.end();
  }
  FakeFrontEnd front_end;
  Surface surface;
  SaverSession session;
  WindowId window = -1;
  std::vector<int> started;
};

TEST(SaverSession, TheEleventhMouseMoveBringsTheHintAndTheCountStartsAgain) {
  SessionRig rig;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) rig.session.MouseMove(rig.window);
    EXPECT_FALSE(rig.session.hint_up()) << round;
    rig.session.MouseMove(rig.window);
    ASSERT_TRUE(rig.session.hint_up()) << round;
    rig.session.MouseMove(rig.window);  // the hint is modal: the saver window sees nothing
    EXPECT_EQ(rig.session.move_count(), 11);
    rig.session.HintTimer();
    EXPECT_FALSE(rig.session.hint_up());
    EXPECT_EQ(rig.session.move_count(), 0);
  }
  // A key brings it whatever the count.
  rig.session.KeyDown(rig.window);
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
    rig.session.KeyDown(rig.window);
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
  rig.surface.FilledBox(0, 0, 640, 360, RGB(255, 255, 255));
  rig.surface.TakeChanged();
  rig.session.KeyDown(rig.window);
  const Rect hint = rig.session.hint_rect();
  ASSERT_FALSE(hint.empty());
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
  rig.session.MouseMove(rig.window);
  EXPECT_TRUE(rig.session.cursor_visible());
  rig.Run(0.1);
  EXPECT_FALSE(rig.session.cursor_visible());
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"hide cursor", "show cursor", "hide cursor"}));
  rig.session.KeyDown(rig.window);  // SavedCursor is none after two rings in a row
  EXPECT_FALSE(rig.session.cursor_visible());
  ASSERT_TRUE(rig.session.hint_up());
  // Under the hint a mouse move shows the cursor, as the system sets it on
  // every move; it counts nothing.
  const float count = rig.session.move_count();
  rig.session.MouseMove(rig.window);
  EXPECT_TRUE(rig.session.cursor_visible());
  EXPECT_EQ(rig.session.move_count(), count);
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
  rig.session.KeyDown(rig.window);
  rig.session.Activated();  // reported while the hint is up: still nothing
  rig.session.HintKeyPress(U'x');
  rig.Run(1.2);
  EXPECT_EQ(rig.started.size(), 2u);
}

// Two monitors: a 640x360 and a 320x180 window, each with its own run.
struct TwoWindows {
  TwoWindows() : a_surface(640, 360, ScaleUnit::Points, 72.0), b_surface(320, 180, ScaleUnit::Points, 72.0),
                 session(front_end) {
    front_end.request = std::string(kNoTestRequest);
    a = session.AddWindow(a_surface);
    b = session.AddWindow(b_surface);
    session.on_block_start = [this](WindowId w, int block) { started[w].push_back(block); };
    session.Activated();
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      front_end.now += 1.0 / 60;
      session.Tick(front_end.now);
    }
  }
  FakeFrontEnd front_end;
  Surface a_surface, b_surface;
  SaverSession session;
  WindowId a = -1, b = -1;
  std::map<WindowId, std::vector<int>> started;
};

// Input is one: moves on both windows add up to the eleventh, and the hint
// comes up on the window where it was brought.
TEST(SaverSessionMonitors, InputIsOneAndTheHintComesWhereItWasBrought) {
  TwoWindows rig;
  rig.Run(1.5);
  for (int i = 0; i < 5; ++i) rig.session.MouseMove(rig.a);
  for (int i = 0; i < 5; ++i) rig.session.MouseMove(rig.b);
  EXPECT_FALSE(rig.session.hint_up());
  rig.session.MouseMove(rig.b);
  ASSERT_TRUE(rig.session.hint_up());
  EXPECT_EQ(rig.front_end.hint_on, rig.b);
  EXPECT_EQ(rig.session.hint_rect(), HintRect(320, 180, 1.0 / 20)) << "centred on its own monitor";
  rig.session.HintTimer();
  rig.session.KeyDown(rig.b);
  EXPECT_EQ(rig.session.hint_window(), rig.b);
  rig.session.KeyDown(rig.a);  // the hint is modal
  EXPECT_EQ(rig.front_end.hint_on, rig.b);
}

// While the hint is up every picture stands still; when it closes every
// window starts a fresh run after the one-second wait. Each window draws
// its own picture from its own generator.
TEST(SaverSessionMonitors, AllStandStillUnderTheHintAndAllRestart) {
  TwoWindows rig;
  rig.Run(3.0);
  ASSERT_EQ(rig.started[rig.a].size(), 1u);
  ASSERT_EQ(rig.started[rig.b].size(), 1u);
  rig.session.KeyDown(rig.a);
  const std::uint64_t a_written = rig.a_surface.pixels_written(), b_written = rig.b_surface.pixels_written();
  rig.Run(5.0);
  EXPECT_EQ(rig.a_surface.pixels_written(), a_written);
  EXPECT_EQ(rig.b_surface.pixels_written(), b_written);
  rig.session.HintKeyPress(U' ');
  rig.Run(1.2);
  EXPECT_EQ(rig.started[rig.a].size(), 2u);
  EXPECT_EQ(rig.started[rig.b].size(), 2u);

  // Same size, same moment, different pictures: the seeds are apart.
  Surface c(640, 360, ScaleUnit::Points, 72.0);
  const WindowId third = rig.session.AddWindow(c);  // the saver is shown: its run starts at once
  rig.Run(4.0);
  EXPECT_EQ(rig.started[third].size(), 1u);
  EXPECT_NE(rig.session.state(rig.a).Mode * 1000 + rig.session.state(rig.a).PosX,
            rig.session.state(third).Mode * 1000 + rig.session.state(third).PosX);
}

// A monitor unplugged while the hint stands on it: the hint comes up on the
// other; the runs stay still until it closes.
TEST(SaverSessionMonitors, WindowRemovedUnderTheHint) {
  TwoWindows rig;
  rig.Run(1.5);
  rig.session.KeyDown(rig.b);
  rig.front_end.calls.clear();
  rig.session.RemoveWindow(rig.b);
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"close hint", "show hint"}));
  EXPECT_TRUE(rig.session.hint_up());
  EXPECT_EQ(rig.session.hint_window(), rig.a);
  EXPECT_EQ(rig.session.window_count(), 1u);
  rig.session.HintTimer();
  rig.Run(1.2);
  EXPECT_EQ(rig.started[rig.a].size(), 2u);
  rig.session.RemoveWindow(rig.a);
  EXPECT_EQ(rig.session.Tick(rig.front_end.now), 0);
}

// A monitor that changes size gets a fresh run at its new size; the other
// goes on.
TEST(SaverSessionMonitors, ResizedMonitorStartsAfresh) {
  TwoWindows rig;
  rig.Run(2.0);
  Surface bigger(800, 600, ScaleUnit::Points, 72.0);
  rig.session.ReplaceSurface(rig.b, bigger);
  EXPECT_EQ(rig.session.run_time(rig.b).ScaleWidth(), 800.0f);
  rig.Run(1.2);
  EXPECT_EQ(rig.started[rig.b].size(), 2u);
  EXPECT_EQ(rig.started[rig.a].size(), 1u);
  EXPECT_GT(bigger.pixels_written(), 0u);

  // Under the hint: no run starts, and the hint is centred anew.
  rig.session.KeyDown(rig.b);
  Surface smaller(400, 300, ScaleUnit::Points, 72.0);
  rig.front_end.calls.clear();
  rig.session.ReplaceSurface(rig.b, smaller);
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"close hint", "show hint"}));
  EXPECT_EQ(rig.session.hint_rect(), HintRect(400, 300, 1.0 / 20));
  rig.Run(2.0);
  EXPECT_EQ(smaller.pixels_written(), 0u) << "every picture stands still under the hint";
}

}  // namespace
}  // namespace tamaro
