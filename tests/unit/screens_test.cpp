// The screens core through a fake front-end, as every front-end drives it:
// it reports monitors, input and its one wake, and does what it is told.
// The rules every front-end shares (monitors, the window under the pointer,
// keys, the cursor, the mouse-move count, the hint and its five seconds,
// the wakes, presenting, the seed rule, the title's lean) and their event
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "screens_rig.h"
#include "shell/exit_hint.h"

namespace tamaro {
namespace {

// Monitors that come, change and go: a window for each, its own presenter
// at its size, a fresh canvas where one changed, and the lines that say so.
TEST(Screens, MonitorsComeChangeAndGo) {
  Rig rig;
  rig.Report({MonitorAt(1, 0, 640, 360, true), MonitorAt(2, 640, 320, 180)});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"open 0 640x360", "presenter 0 640x360", "open 1 320x180",
                                                           "presenter 1 320x180"}));
  EXPECT_TRUE(rig.log.Has("monitors 2"));
  rig.Show();
  EXPECT_TRUE(rig.front_end.Called("show 0") && rig.front_end.Called("show 1"));
  rig.Run(2.0);
  EXPECT_EQ(std::count_if(rig.log.lines.begin(), rig.log.lines.end(),
                          [](const std::string& l) { return l.rfind("block ", 0) == 0; }),
            2)
      << "a block on each window";

  rig.front_end.calls.clear();
  rig.log.lines.clear();
  rig.Report({MonitorAt(1, 0, 640, 360, true), MonitorAt(2, 640, 400, 300)});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"place 1 400x300", "presenter 1 400x300"}));
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"picture 400x300 at scale 1", "screen 400x300"}));
  EXPECT_EQ(rig.inspect.surface(1)->width(), 400);
  EXPECT_FALSE(rig.front_end.sent[1].empty()) << "the new picture is shown whole";

  rig.front_end.calls.clear();
  rig.log.lines.clear();
  rig.Report({MonitorAt(2, 640, 400, 300), MonitorAt(3, -800, 800, 600)});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"close 0", "open 2 800x600", "presenter 2 800x600", "show 2"}));
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"picture 800x600 at scale 1", "monitors 2"}));
  EXPECT_EQ(rig.inspect.surface(0), nullptr);

  rig.front_end.calls.clear();
  rig.screens.MonitorsChanged({}, rig.front_end.now);  // a moment with no monitor
  rig.Report(rig.monitors);         // the same again
  EXPECT_TRUE(rig.front_end.calls.empty());
  EXPECT_EQ(rig.inspect.window_count(), 2u);
}

// A key brings the hint on the monitor under the pointer; off every monitor
// the primary one's, else the first.
TEST(Screens, TheWindowUnderThePointer) {
  struct Case {
    Point pointer;
    bool second_primary;
    WindowId hint_on;
  };
  for (const Case& c : {Case{{700, 10}, false, 1}, Case{{10, 10}, true, 0}, Case{{5000, 10}, true, 1},
                        Case{{5000, 10}, false, 0}, Case{{639, 359}, false, 0}, Case{{640, 0}, false, 1}}) {
    Rig rig;
    rig.Report({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180, c.second_primary)});
    rig.Show();
    rig.front_end.pointer = c.pointer;
    rig.Key(U'a');
    EXPECT_EQ(rig.inspect.hint_window(), c.hint_on) << c.pointer.x << "," << c.pointer.y;
  }
}

// A display's heads that no monitor overlaps become monitors; a head a
// monitor covers even in part, an empty one or one said twice does not.
TEST(Screens, HeadsThatNoMonitorOverlapsAreLeftOver) {
  struct Case {
    const char* name;
    std::vector<Rect> monitors, heads, left;
  };
  const Rect first{0, 0, 1280, 720}, second{1280, 0, 2304, 768};
  const Case cases[] = {
      {"every head a monitor", {first, second}, {first, second}, {}},
      {"one monitor of two heads (nested Xinerama)", {first}, {first, second}, {second}},
      {"no heads reported", {first}, {}, {}},
      {"a head the monitor covers in part", {Rect{0, 0, 1300, 720}}, {first, second}, {}},
      {"a head touching the monitor's edge only", {first}, {Rect{0, 720, 1280, 800}}, {Rect{0, 720, 1280, 800}}},
      {"an empty head and a head said twice", {first}, {Rect{5, 5, 5, 9}, second, second}, {second}},
      {"no monitors at all", {}, {first, second}, {first, second}},
  };
  for (const Case& c : cases) EXPECT_EQ(HeadsLeftOver(c.monitors, c.heads), c.left) << c.name;
}

// A key that reaches a saver window while the hint is up (the hint has not
// taken the keyboard yet) is the hint's, as a key on the hint is: a
// character closes it, Escape ends the program, a key without a character
// does nothing.
TEST(Screens, HintKeys) {
  struct Case {
    char32_t character;
    bool still_up;
    bool ended;
  };
  for (bool on_saver_window : {true, false}) {
    for (const Case& c : {Case{U'x', false, false}, Case{U'\r', false, false}, Case{27, true, true},
                          Case{0, true, false}}) {
      Rig rig({MonitorAt(1, 0, 640, 360)});
      rig.Show();
      rig.Key(U'q');
      ASSERT_TRUE(rig.inspect.hint_up());
      if (on_saver_window)
        rig.Key(c.character);
      else
        rig.HintKey(c.character);
      EXPECT_EQ(rig.inspect.hint_up(), c.still_up) << int(c.character);
      EXPECT_EQ(rig.front_end.Called("end"), c.ended) << int(c.character);
      EXPECT_EQ(rig.log.Has("end"), c.ended);
      EXPECT_TRUE(rig.log.Has("hint shown"));
      EXPECT_EQ(rig.log.Has("hint closed"), !c.still_up);
    }
  }
}

// Every move counts, however short; the eleventh brings the hint, which is
// modal: moves under it count nothing. The count starts again when it closes.
TEST(Screens, TheEleventhMouseMoveBringsTheHint) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < hint::kMoveLimit; ++i) rig.Move(0);
    EXPECT_FALSE(rig.inspect.hint_up()) << round;
    rig.Move(0);
    ASSERT_TRUE(rig.inspect.hint_up()) << round;
    rig.Move(0);
    rig.HintMove();
    EXPECT_EQ(rig.inspect.move_count(), hint::kMoveLimit + 1);
    rig.Run(5.0);
    EXPECT_FALSE(rig.inspect.hint_up());
    EXPECT_EQ(rig.inspect.move_count(), 0);
  }
}

// The core keeps the time: before the saver shows nothing wakes; while it
// animates it wakes 30 times a second; under the hint nothing wakes but the
// hint's deadline, five seconds after it came up, which closes it; a wake
// that comes early changes nothing and asks again.
TEST(Screens, OneWakeAtATime) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  EXPECT_EQ(rig.front_end.wake, kNoWake) << "not shown yet";
  rig.Show();
  EXPECT_EQ(rig.front_end.wake, rig.front_end.now) << "the first frame is due at once";
  EXPECT_NEAR(rig.Run(2.0), 2.0 * kWakesPerSecond, 1);
  rig.front_end.now += 0.01;
  rig.Key(U'k');
  const double shown_at = rig.front_end.now;
  EXPECT_DOUBLE_EQ(rig.front_end.wake, shown_at + hint::kTimerMilliseconds / 1000.0);
  const std::uint64_t written = rig.inspect.surface(0)->pixels_written();
  const int asked = rig.front_end.wakes_asked;
  rig.screens.Wake(shown_at + 1.0);
  EXPECT_EQ(rig.front_end.wake, shown_at + 5.0) << "early: the deadline again";
  EXPECT_EQ(rig.front_end.wakes_asked, asked + 1) << "a wake that came is spent: the front-end is asked again";
  EXPECT_TRUE(rig.inspect.hint_up());
  EXPECT_EQ(rig.Run(4.99), 0) << "nothing wakes under the hint before its deadline";
  EXPECT_EQ(rig.inspect.surface(0)->pixels_written(), written) << "every picture stands still";
  rig.front_end.now = shown_at + 5.0;
  rig.screens.Wake(rig.front_end.now);
  EXPECT_EQ(rig.front_end.wake, rig.front_end.now) << "the runs start afresh at once";
  EXPECT_FALSE(rig.inspect.hint_up());
  EXPECT_TRUE(rig.log.Has("hint closed"));
  rig.Key(U'k');
  rig.HintKey(27);
  EXPECT_TRUE(rig.front_end.Called("end"));
}

// While the hint is up the picture stands still; when it closes its area is
// black and the sequencer starts again after the one-second wait, with the
// same test request.
TEST(Screens, HintFreezesThenRestartsWithTheWait) {
  ScreensSettings settings;
  settings.test_request = [] { return std::string("T9"); };
  Rig rig({MonitorAt(1, 0, 640, 360)}, std::move(settings));
  rig.Show();
  rig.Run(3.0);
  ASSERT_EQ(rig.Blocks(0), 1u);
  EXPECT_TRUE(rig.log.Has("block 9"));
  rig.Key(U'k');
  const Rect hint = rig.inspect.hint_rect();
  ASSERT_EQ(hint, HintRect(640, 360, 1.0 / 20)) << "centred on its monitor";
  rig.HintKey(U' ');
  const Surface& s = *rig.inspect.surface(0);
  for (int y = hint.y0; y < hint.y1; y += 3)
    for (int x = hint.x0; x < hint.x1; x += 7) ASSERT_EQ(s.PixelAt(x, y), 0u) << x << "," << y;
  rig.Run(0.95);
  EXPECT_EQ(rig.Blocks(0), 1u) << "the one-second wait";
  rig.Run(0.1);
  EXPECT_EQ(rig.Blocks(0), 2u);
  EXPECT_EQ(rig.log.Count("block 9"), 2u);
}

// Every ring hides the cursor; a mouse move shows it until the next ring.
// A key gives back the cursor that SavedCursor holds; under the hint a move
// shows the cursor, as the system sets it on every move.
TEST(Screens, CursorHiddenByRingsShownByMoves) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  rig.Run(2.0);
  EXPECT_FALSE(rig.inspect.cursor_visible());
  rig.Move(0);
  EXPECT_TRUE(rig.inspect.cursor_visible());
  rig.Run(0.1);
  EXPECT_FALSE(rig.inspect.cursor_visible());
  std::vector<std::string> cursor_lines, cursor_calls;
  for (const std::string& l : rig.log.lines)
    if (l.rfind("cursor", 0) == 0) cursor_lines.push_back(l);
  for (const std::string& c : rig.front_end.calls)
    if (c.rfind("cursor", 0) == 0) cursor_calls.push_back(c);
  EXPECT_EQ(cursor_lines, (std::vector<std::string>{"cursor hidden", "cursor shown", "cursor hidden"}));
  EXPECT_EQ(cursor_calls, (std::vector<std::string>{"cursor off", "cursor on", "cursor off"}));
  rig.Key(U'k');  // SavedCursor is none after two rings in a row
  EXPECT_FALSE(rig.inspect.cursor_visible());
  rig.HintMove();
  EXPECT_TRUE(rig.inspect.cursor_visible());
}

// The activation is the saver's showing and the hint's closing, not the
// user coming back from another application: a second showing changes
// nothing, and one while the hint is up neither.
TEST(Screens, OnlyShowingAndTheHintClosingStartARun) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  rig.Run(1.5);
  ASSERT_EQ(rig.Blocks(0), 1u);
  for (int i = 0; i < 3; ++i) {
    rig.Show();
    rig.Run(0.5);
  }
  EXPECT_EQ(rig.Blocks(0), 1u);
  rig.Key(U'k');
  rig.Show();
  rig.HintKey(U'x');
  rig.Run(1.2);
  EXPECT_EQ(rig.Blocks(0), 2u);
}

// Two monitors: input is one (moves on both add up to the eleventh), the
// hint comes up where it was brought and is modal; under it both pictures
// stand still and both restart after it; each draws from its own generator.
TEST(Screens, TwoMonitorsOneInput) {
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)});
  rig.Show();
  rig.Run(1.5);
  for (int i = 0; i < 5; ++i) rig.Move(0);
  for (int i = 0; i < 5; ++i) rig.Move(1);
  EXPECT_FALSE(rig.inspect.hint_up());
  rig.Move(1);
  ASSERT_TRUE(rig.inspect.hint_up());
  EXPECT_TRUE(rig.front_end.Called("hint on 1"));
  EXPECT_EQ(rig.front_end.hint_at, HintRect(320, 180, 1.0 / 20)) << "centred on its own monitor";
  const std::uint64_t a = rig.inspect.surface(0)->pixels_written(), b = rig.inspect.surface(1)->pixels_written();
  rig.front_end.pointer = {10, 10};
  rig.Key(0);  // the hint is modal: no new hint on the other window
  EXPECT_EQ(rig.inspect.hint_window(), 1);
  rig.Run(4.0);
  EXPECT_EQ(rig.inspect.surface(0)->pixels_written(), a);
  EXPECT_EQ(rig.inspect.surface(1)->pixels_written(), b);
  rig.Run(1.0 + 1.2);
  EXPECT_EQ(rig.Blocks(0), 2u);
  EXPECT_EQ(rig.Blocks(1), 2u);

  // Same size, same moment, different pictures: the seeds are apart.
  rig.Report({rig.monitors[0], rig.monitors[1], MonitorAt(3, 960, 640, 360)});
  rig.Run(4.0);
  EXPECT_EQ(rig.Blocks(2), 1u) << "a window added while the saver shows runs at once";
  const WorkState& first = *rig.inspect.state(0);
  const WorkState& third = *rig.inspect.state(2);
  EXPECT_NE(first.Mode * 1000 + first.PosX, third.Mode * 1000 + third.PosX);
}

// A monitor unplugged while the hint stands on it: the hint comes up on the
// other, with the time it had left; the runs stay still until it closes.
// A monitor that changes size under the hint gets it centred anew, and its
// run starts only when the hint closes.
TEST(Screens, MonitorsChangeUnderTheHint) {
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)});
  rig.Show();
  rig.Run(1.5);
  rig.front_end.pointer = {700, 10};
  rig.Key(U'k');
  ASSERT_EQ(rig.inspect.hint_window(), 1);
  const double deadline = rig.front_end.wake;
  rig.Run(1.0);
  rig.front_end.calls.clear();
  rig.Report({rig.monitors[0]});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"close 1", "hint off 1", "hint on 0"}));
  EXPECT_EQ(rig.inspect.hint_window(), 0);
  EXPECT_EQ(rig.front_end.wake, deadline);

  rig.front_end.calls.clear();
  rig.Report({MonitorAt(1, 0, 400, 300)});
  EXPECT_EQ(rig.front_end.hint_at, HintRect(400, 300, 1.0 / 20));
  EXPECT_TRUE(rig.front_end.Called("hint on 0"));
  const std::size_t blocks = rig.Blocks(0);
  rig.Run(3.9);
  EXPECT_EQ(rig.inspect.surface(0)->pixels_written(), 0u) << "every picture stands still under the hint";
  rig.Run(0.2);
  EXPECT_FALSE(rig.inspect.hint_up());
  rig.Run(1.2);
  EXPECT_EQ(rig.Blocks(0), blocks + 1) << "a fresh run at the new size";

  rig.Report({MonitorAt(2, 0, 320, 180)});
  rig.Key(U'k');
  rig.front_end.calls.clear();
  rig.screens.MonitorsChanged({}, rig.front_end.now);  // a moment with no monitor changes nothing
  EXPECT_TRUE(rig.front_end.calls.empty());
}

// The hint's picture, painted once by the core: its colour, and its label
// in the text colour, centred in the label's box.
TEST(Screens, TheHintsPicture) {
  const Rect at = HintRect(640, 360, 1.0 / 20);
  const HintPicture p = PaintHint(FakeFrontEnd::Boxes(), at, 72.0, 1.0);
  ASSERT_EQ(p.width, at.x1 - at.x0);
  ASSERT_EQ(p.height, at.y1 - at.y0);
  ASSERT_EQ(p.pixels.size(), std::size_t(p.width) * std::size_t(p.height));
  const Rect label = HintLabelRect(72.0);
  const int text_x = label.x0 + (label.x1 - label.x0 - 40) / 2, text_y = label.y0 + (label.y1 - label.y0 - 16) / 2;
  auto at_xy = [&](int x, int y) { return p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at_xy(0, 0), hint::kBackColour);
  EXPECT_EQ(at_xy(text_x, text_y), hint::kTextColour);
  EXPECT_EQ(at_xy(text_x + 39, text_y + 15), hint::kTextColour);
  EXPECT_EQ(at_xy(text_x - 1, text_y), hint::kBackColour);
  EXPECT_EQ(at_xy(text_x + 40, text_y), hint::kBackColour);

  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  rig.Key(U'k');
  EXPECT_EQ(rig.front_end.hint_picture.pixels, p.pixels) << "what the front-end is given to show";
}

// Each wake presents the pieces that changed, nothing when nothing did; a
// presenter whose display still reads the last picture holds every frame,
// with no wake for them, until it reports the picture taken.
TEST(Screens, WakesPresentWhatChangedAndWaitForADisplayToTakeThePicture) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.front_end.sent[0].clear();
  rig.screens.Wake(rig.front_end.now += 1.0 / 30);
  EXPECT_TRUE(rig.front_end.sent[0].empty()) << "not shown yet: nothing drawn, nothing sent";
  rig.Show();
  rig.Run(1.5);  // past the one-second wait: the title and the first rings
  ASSERT_FALSE(rig.front_end.sent[0].empty());
  rig.front_end.presenters[0]->hold = true;
  while (rig.front_end.wake < kNoWake) rig.Run(1.0 / 30);  // up to the first picture held
  const std::size_t sent = rig.front_end.sent[0].size();
  const std::uint64_t written = rig.inspect.surface(0)->pixels_written();
  EXPECT_EQ(rig.Run(1.0), 0) << "no wake while the display reads";
  EXPECT_EQ(rig.inspect.surface(0)->pixels_written(), written);
  EXPECT_EQ(rig.front_end.sent[0].size(), sent);
  rig.front_end.presenters[0]->hold = false;
  rig.front_end.presenters[0]->Take(rig.front_end.now);
  EXPECT_LE(rig.front_end.wake, rig.front_end.now) << "the frames go on at once";
  rig.Run(0.5);
  EXPECT_GT(rig.inspect.surface(0)->pixels_written(), written);
  rig.screens.Expose(0, Rect{1, 2, 3, 4});
  EXPECT_EQ(rig.front_end.sent[0].back(), (Rect{1, 2, 3, 4}));
}

// The seed rule: with a fixed seed S, window W's run n is seeded with S + n
// mixed with W (window 0: S + n itself); without one, the clock's seed
// mixed with W.
TEST(Screens, TheSeedRule) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  struct Case {
    std::optional<std::uint64_t> fixed;
    std::uint64_t clock;
    WindowId window;
    std::uint64_t run, seed;
  };
  for (const Case& c : {Case{7, 99, 0, 0, 7}, Case{7, 99, 0, 2, 9}, Case{7, 99, 1, 0, 7 ^ kMix},
                        Case{7, 99, 2, 1, 8 ^ (2 * kMix)}, Case{std::nullopt, 99, 0, 5, 99},
                        Case{std::nullopt, 99, 3, 0, 99 ^ (3 * kMix)}, Case{~0ull, 0, 0, 1, 0}})
    EXPECT_EQ(SeedByRule(c.fixed, c.clock, c.window, c.run), c.seed) << c.window << " " << c.run;

  // TAMARO_SEED: the same pictures every time, and no seed from the clock;
  // anything else is no seed, and the clock seeds the run.
  std::vector<std::vector<std::uint32_t>> pictures;
  for (const char* setting : {"7", "7", "", "x7"}) {
    setenv("TAMARO_SEED", setting, 1);
    Rig rig({MonitorAt(1, 0, 320, 180)});
    rig.Show();
    rig.Run(3.0);
    const bool fixed = std::string(setting) == "7";
    EXPECT_EQ(rig.front_end.clock_seeds, fixed ? 0 : 1) << setting;
    const Surface& s = *rig.inspect.surface(0);
    pictures.emplace_back(s.pixels(), s.pixels() + std::size_t(s.width()) * s.height());
  }
  unsetenv("TAMARO_SEED");
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
}

// The titles are italic: what is sent reaches past the text's advance (40)
// by half a line (16 / 2), so the last letter's lean is shown.
TEST(Screens, TheTitlesLeanIsInWhatIsSent) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  rig.Run(1.05);  // the one-second wait, then the title at the top left
  ASSERT_EQ(rig.Blocks(0), 1u);
  const auto& sent = rig.front_end.sent[0];
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                          [](const Rect& r) { return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= 48 && r.y1 >= 16; }));
}

// What only a front-end sees (whether it holds the input, how it presents)
// is logged once for each change: the input by the core, the path by the
// front-end's log of it.
TEST(Screens, FrontEndFactsAreLoggedWhenTheyChange) {
  Rig rig;
  EXPECT_EQ(rig.log.lines, std::vector<std::string>{"start"});
  rig.log.lines.clear();
  for (bool held : {false, false, true, true, false}) rig.screens.InputHeld(held, rig.front_end.now);
  saver_log::PresentingLog presenting;
  presenting.Report(PresentPath::X11SharedMemory);
  presenting.Report(PresentPath::X11SharedMemory);
  presenting.Report(PresentPath::Toolkit, "no MIT-SHM");
  presenting.Report(PresentPath::LayerShell);
  EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"input not held", "input held", "input not held",
                                                     "presenter MIT-SHM", "presenter Qt: no MIT-SHM",
                                                     "presenter layer shell"}));
}

// A window nobody sees does no work: it runs no frame and presents nothing,
// the others draw on (a display holding its last picture holds nobody
// else's frames); seen again it goes on where it stood, a frame or two a
// wake, with no frames to catch up. The event log says both.
TEST(Screens, AWindowNobodySeesDoesNoWork) {
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)});
  rig.Show();
  rig.Run(2.0);
  rig.front_end.presenters[1]->hold = true;  // the compositor keeps its last buffer
  rig.Run(0.1);
  const std::int64_t held = rig.inspect.frames(0);
  rig.Run(0.5);
  ASSERT_EQ(rig.inspect.frames(0), held) << "window 1's display reads its picture: every frame waits";
  rig.Seen(1, false);
  EXPECT_TRUE(rig.log.Has("window 1 unseen"));
  EXPECT_FALSE(rig.inspect.seen(1));
  const std::int64_t stood = rig.inspect.frames(1);
  const std::uint64_t written = rig.inspect.surface(1)->pixels_written();
  const std::size_t sent = rig.front_end.sent[1].size();
  const std::int64_t other = rig.inspect.frames(0);
  rig.Run(3.0);
  EXPECT_EQ(rig.inspect.frames(1), stood);
  EXPECT_EQ(rig.inspect.surface(1)->pixels_written(), written);
  EXPECT_EQ(rig.front_end.sent[1].size(), sent);
  EXPECT_NEAR(double(rig.inspect.frames(0) - other), 3 * 60, 3) << "the other window draws at its pace";
  rig.front_end.presenters[1]->hold = false;
  rig.front_end.presenters[1]->Take(rig.front_end.now);
  rig.front_end.now += 0.01;
  rig.Seen(1, true);
  EXPECT_TRUE(rig.log.Has("window 1 seen"));
  rig.Run(1.0 / 30);
  EXPECT_GE(rig.inspect.frames(1) - stood, 1);
  EXPECT_LE(rig.inspect.frames(1) - stood, 2) << "no burst of frames to catch up";
  rig.Run(1.0);
  EXPECT_NEAR(double(rig.inspect.frames(1) - stood), 62, 3);
}

// With every window unseen nothing animates and nothing wakes; a front-end
// that looks at the monitors' power gets a wake for the look every
// kPowerPeriod seconds. The hint's deadline still closes the hint, and a run
// that starts meanwhile on an unseen window waits until it is seen.
TEST(Screens, NobodySeesAnything) {
  for (const bool power : {false, true}) {
    ScreensSettings settings;
    settings.looks.power = power;
    Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)}, std::move(settings));
    rig.Show();
    rig.Run(1.5);
    rig.Seen(0, false);
    rig.Seen(1, false);
    const auto looks_before = std::count(rig.front_end.calls.begin(), rig.front_end.calls.end(), "look at power");
    const int wakes = rig.Run(10.0);
    const auto looks = std::count(rig.front_end.calls.begin(), rig.front_end.calls.end(), "look at power") - looks_before;
    if (!power) {
      EXPECT_EQ(wakes, 0);
      continue;
    }
    EXPECT_NEAR(wakes, 10.0 / DisplayLooks::kPowerPeriod, 1);
    EXPECT_EQ(looks, wakes) << "each wake is the power look's";
    rig.Key(U'k');
    rig.Run(5.1);
    EXPECT_FALSE(rig.inspect.hint_up()) << "the hint's time runs out all the same";
    const std::size_t blocks = rig.Blocks(0) + rig.Blocks(1);
    rig.Run(4.0);
    EXPECT_EQ(rig.Blocks(0) + rig.Blocks(1), blocks) << "the new runs wait while nobody sees them";
    rig.Seen(0, true);
    EXPECT_NEAR(rig.Run(2.0), 2.0 * kWakesPerSecond, 2);
    EXPECT_EQ(rig.Blocks(0), blocks - rig.Blocks(1) + 1);
  }
}

// A compositor's frame callbacks: a window whose callback has not come for
// kUnseenAfter seconds is unseen until it comes.
TEST(Screens, AFrameCallbackThatDoesNotComeMeansUnseen) {
  Rig rig({MonitorAt(1, 0, 640, 360)});
  rig.Show();
  rig.Run(0.5);
  rig.FrameAsked(0);
  rig.FrameCame(0);
  rig.Run(2.0);
  EXPECT_TRUE(rig.inspect.seen(0)) << "no callback outstanding";
  rig.FrameAsked(0);
  rig.Run(Visibility::kUnseenAfter * 0.9);
  EXPECT_TRUE(rig.inspect.seen(0));
  rig.FrameAsked(0);  // a second commit's does not move the first's time
  rig.Run(Visibility::kUnseenAfter * 0.2);
  EXPECT_FALSE(rig.inspect.seen(0));
  EXPECT_TRUE(rig.log.Has("window 0 unseen"));
  rig.FrameCame(0);
  EXPECT_TRUE(rig.inspect.seen(0));
  EXPECT_TRUE(rig.log.Has("window 0 seen"));
}

// Each wake asks for the next one once, whatever it found on the way (a
// window late, and unseen, beside one that draws on).
TEST(Screens, AWakeAsksTheNextWakeOnce) {
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)});
  rig.Show();
  rig.Run(1.5);
  rig.FrameAsked(1);
  const int asked = rig.front_end.wakes_asked;
  const int wakes = rig.Run(Visibility::kUnseenAfter + 0.5);
  ASSERT_TRUE(rig.log.Has("window 1 unseen"));
  EXPECT_EQ(rig.front_end.wakes_asked - asked, wakes);
}

// A display that holds a window's picture and stops repainting its output
// (no buffer released, no callback): the frames wait with no wake for them,
// but the core wakes when the callback is late, the window is unseen, and
// the others draw on.
TEST(Screens, AHeldPictureWhoseCallbackNeverComesHoldsNobodyForLong) {
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)});
  rig.Show();
  rig.Run(1.5);
  rig.front_end.presenters[1]->hold = true;
  rig.FrameAsked(1);
  const int wakes = rig.Run(Visibility::kUnseenAfter + 0.1);
  EXPECT_LT(wakes, 10) << "no frame wakes while the picture is held";
  EXPECT_TRUE(rig.log.Has("window 1 unseen"));
  const std::int64_t before = rig.inspect.frames(0);
  rig.Run(1.0);
  EXPECT_NEAR(double(rig.inspect.frames(0) - before), 60, 3) << "window 0 draws at its pace";
}

// The stop frame (the page's ?stop=): every run stops once window 0 has
// shown it, nothing wakes after, and input changes nothing from then on.
TEST(Screens, TheStopFrameStopsEveryRunAndTheInput) {
  ScreensSettings settings;
  settings.stop_frame = 90;
  Rig rig({MonitorAt(1, 0, 640, 360), MonitorAt(2, 640, 320, 180)}, std::move(settings));
  rig.Show();
  rig.Run(5.0);
  EXPECT_TRUE(rig.inspect.stopped());
  EXPECT_EQ(rig.inspect.frames(0), 90);
  EXPECT_EQ(rig.front_end.wake, kNoWake);
  const std::uint64_t written = rig.inspect.surface(0)->pixels_written();
  rig.Key(U'k');
  for (int i = 0; i <= hint::kMoveLimit; ++i) rig.Move(0);
  EXPECT_FALSE(rig.inspect.hint_up());
  EXPECT_EQ(rig.Run(5.0), 0);
  EXPECT_EQ(rig.inspect.surface(0)->pixels_written(), written);
}

// A front-end that holds the input is asked to look at it at every wake
// while the saver shows, and to ask its display once the last answer is
// two seconds old; one that looks at the power, every two seconds.
TEST(Screens, LooksAtTheInputAndThePowerOnTheirPeriods) {
  ScreensSettings settings;
  settings.looks.input = settings.looks.power = true;
  Rig rig({MonitorAt(1, 0, 640, 360)}, std::move(settings));
  rig.front_end.answer_input = [&rig] { rig.screens.InputHeld(true, rig.front_end.now); };
  rig.front_end.now = 3.0;
  rig.Show();
  EXPECT_FALSE(rig.front_end.Called("look at power")) << "no look before the first wake";
  rig.screens.InputHeld(true, rig.front_end.now);  // the front-end took the grab on showing
  const int wakes = rig.Run(5.0);
  auto count = [&](const char* call) { return std::count(rig.front_end.calls.begin(), rig.front_end.calls.end(), call); };
  EXPECT_EQ(count("look at input") + count("look at input, asking"), wakes) << "every wake";
  EXPECT_EQ(count("look at input, asking"), 2) << "the display asked two seconds after each answer";
  EXPECT_EQ(count("look at power"), 3) << "at once, then every two seconds";
}

}  // namespace
}  // namespace tamaro
