#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/exit_hint.h"
#include "engine/pacing_clock.h"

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
           Case{"--help /s", StartAction::Unknown}, Case{"--version", StartAction::ShowVersion},
           Case{"--version /s", StartAction::Unknown},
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


// A message quotes a short text whole, and of a long one its first bytes,
// never half a character, and the length it had.
TEST(CommandLine, MessagesQuoteLongTextsShortened) {
  EXPECT_EQ(Shortened("/x"), "/x");
  EXPECT_EQ(Shortened(std::string(kQuoteLimit, 'a')), std::string(kQuoteLimit, 'a'));
  EXPECT_EQ(Shortened(std::string(100000, 'a')), std::string(kQuoteLimit, 'a') + "... (100000 bytes)");
  // "終" is three bytes: a cut inside it moves back to before it.
  const std::string kanji = std::string(kQuoteLimit - 1, 'a') + "終了";
  EXPECT_EQ(Shortened(kanji), std::string(kQuoteLimit - 1, 'a') + "... (" + std::to_string(kanji.size()) + " bytes)");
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
