// The screens core through a fake front-end: the rules every front-end
// shares (monitors, the window under the pointer, keys, the cursor, the
// hint, presenting, the seed setting, the title's lean) and their event lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/event_log.h"
#include "fake_front_end.h"
#include "shell/screens.h"

namespace tamaro {
namespace {

// Every event line written while it lives.
struct LogLines {
  LogLines() {
    event_log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { event_log::SetSink(nullptr); }
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

Monitor MonitorAt(std::uintptr_t key, int x, int width, int height, bool primary = false) {
  return Monitor{key, Rect{x, 0, x + width, height}, width, height, 72.0, 1.0, primary};
}

struct Rig {
  Rig() : screens(front_end) {}
  void Report(std::vector<Monitor> m) {
    monitors = std::move(m);
    screens.MonitorsChanged(monitors);
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 30); ++i) screens.Tick(front_end.now += 1.0 / 30);
  }
  LogLines log;
  FakeFrontEnd front_end;
  Screens screens;
  std::vector<Monitor> monitors;
};

// Monitors that come, change and go: a window for each, its own presenter
// at its size, a fresh canvas where one changed, and the lines that say so.
TEST(Screens, MonitorsComeChangeAndGo) {
  Rig rig;
  rig.Report({MonitorAt(1, 0, 640, 360, true), MonitorAt(2, 640, 320, 180)});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"open 0 640x360", "presenter 0 640x360", "open 1 320x180",
                                                           "presenter 1 320x180"}));
  EXPECT_TRUE(rig.log.Has("monitors 2"));
  rig.screens.Show();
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
  EXPECT_EQ(rig.log.lines, std::vector<std::string>{"screen 400x300"});
  EXPECT_EQ(rig.screens.surface(1)->width(), 400);
  EXPECT_FALSE(rig.front_end.sent[1].empty()) << "the new picture is shown whole";

  rig.front_end.calls.clear();
  rig.log.lines.clear();
  rig.Report({MonitorAt(2, 640, 400, 300), MonitorAt(3, -800, 800, 600)});
  EXPECT_EQ(rig.front_end.calls, (std::vector<std::string>{"close 0", "open 2 800x600", "presenter 2 800x600", "show 2"}));
  EXPECT_EQ(rig.log.lines, std::vector<std::string>{"monitors 2"});
  EXPECT_EQ(rig.screens.surface(0), nullptr);

  rig.front_end.calls.clear();
  rig.screens.MonitorsChanged({});  // a moment with no monitor
  rig.Report(rig.monitors);         // the same again
  EXPECT_TRUE(rig.front_end.calls.empty());
  EXPECT_EQ(rig.screens.window_count(), 2u);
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
    rig.screens.Show();
    rig.front_end.pointer = c.pointer;
    rig.screens.KeyDown(0, U'a');
    EXPECT_EQ(rig.screens.hint_window(), c.hint_on) << c.pointer.x << "," << c.pointer.y;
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
// taken the keyboard yet) is the hint's: a character closes it, Escape ends
// the program, a key without a character does nothing.
TEST(Screens, AKeyOnASaverWindowUnderTheHintIsTheHints) {
  struct Case {
    char32_t character;
    bool still_up;
    bool ended;
  };
  for (const Case& c : {Case{U'x', false, false}, Case{27, true, true}, Case{0, true, false}}) {
    Rig rig;
    rig.Report({MonitorAt(1, 0, 640, 360)});
    rig.screens.Show();
    rig.screens.KeyDown(0, U'q');
    ASSERT_TRUE(rig.screens.hint_up());
    rig.screens.KeyDown(0, c.character);
    EXPECT_EQ(rig.screens.hint_up(), c.still_up) << int(c.character);
    EXPECT_EQ(rig.front_end.Called("end"), c.ended) << int(c.character);
    EXPECT_EQ(rig.log.Has("end"), c.ended);
    EXPECT_TRUE(rig.log.Has("hint shown"));
    EXPECT_EQ(rig.log.Has("hint closed"), !c.still_up);
  }
}

// The cursor: hidden by the rings, shown by a move, and every change said
// once in the event log, whichever front-end runs.
TEST(Screens, CursorChangesAreLogged) {
  Rig rig;
  rig.Report({MonitorAt(1, 0, 640, 360)});
  rig.screens.Show();
  rig.Run(2.0);
  EXPECT_FALSE(rig.screens.cursor_visible());
  rig.screens.PointerMove(0);
  EXPECT_TRUE(rig.screens.cursor_visible());
  std::vector<std::string> cursor_lines, cursor_calls;
  for (const std::string& l : rig.log.lines)
    if (l.rfind("cursor", 0) == 0) cursor_lines.push_back(l);
  for (const std::string& c : rig.front_end.calls)
    if (c.rfind("cursor", 0) == 0) cursor_calls.push_back(c);
  EXPECT_EQ(cursor_lines, (std::vector<std::string>{"cursor hidden", "cursor shown"}));
  EXPECT_EQ(cursor_calls, (std::vector<std::string>{"cursor off", "cursor on"}));
}

// Each wake presents the pieces that changed, nothing when nothing did; a
// presenter whose display still reads the last picture holds every frame.
TEST(Screens, TickPresentsWhatChangedAndWaitsForABusyDisplay) {
  Rig rig;
  rig.Report({MonitorAt(1, 0, 640, 360)});
  rig.front_end.sent[0].clear();
  rig.screens.Tick(rig.front_end.now += 1.0 / 30);
  EXPECT_TRUE(rig.front_end.sent[0].empty()) << "not shown yet: nothing drawn, nothing sent";
  rig.screens.Show();
  rig.Run(1.5);  // past the one-second wait: the title and the first rings
  ASSERT_FALSE(rig.front_end.sent[0].empty());
  const std::size_t sent = rig.front_end.sent[0].size();
  const std::uint64_t written = rig.screens.surface(0)->pixels_written();
  rig.front_end.presenters[0]->busy = true;
  rig.Run(1.0);
  EXPECT_EQ(rig.screens.surface(0)->pixels_written(), written);
  EXPECT_EQ(rig.front_end.sent[0].size(), sent);
  rig.front_end.presenters[0]->busy = false;
  rig.Run(0.5);
  EXPECT_GT(rig.screens.surface(0)->pixels_written(), written);
  rig.screens.Expose(0, Rect{1, 2, 3, 4});
  EXPECT_EQ(rig.front_end.sent[0].back(), (Rect{1, 2, 3, 4}));
}

// TAMARO_SEED gives every run the same seed; without it the clock does.
TEST(Screens, TheSeedSettingOrTheClock) {
  std::vector<std::vector<std::uint32_t>> pictures;
  for (const char* setting : {"7", "7", "", "x7"}) {
    setenv("TAMARO_SEED", setting, 1);
    Rig rig;
    rig.Report({MonitorAt(1, 0, 320, 180)});
    rig.screens.Show();
    rig.Run(3.0);
    const bool fixed = std::string(setting) == "7";
    EXPECT_EQ(rig.front_end.clock_seeds, fixed ? 0 : 1) << setting;
    const Surface& s = *rig.screens.surface(0);
    pictures.emplace_back(s.pixels(), s.pixels() + std::size_t(s.width()) * s.height());
  }
  unsetenv("TAMARO_SEED");
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
}

// The titles are italic: what changed reaches past the text's advance by
// half a line, so the last letter's lean is shown.
TEST(Screens, TheTitlesLeanIsInTheChangedArea) {
  Rig rig;
  rig.Report({MonitorAt(1, 0, 640, 360)});
  Surface& surface = rig.screens.session().run_time(0).surface();
  surface.TakeChanged();
  rig.screens.session().run_time(0).Print("x");
  EXPECT_EQ(surface.TakeChanged(), (Rect{0, 0, 40 + 8, 16}));
}

}  // namespace
}  // namespace tamaro
