#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "engine/pacing_clock.h"
#include "shell/exit_hint.h"
#include "shell/visibility.h"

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
  EXPECT_EQ(HackTarget("-window -window-id 0x2a", ""), 42u);
  EXPECT_EQ(HackTarget("-root", "0x400007"), 0x400007u);
  // Started by the daemon with no argument: its window, not the dialog.
  EXPECT_EQ(Dispatch("", true), StartAction::DrawInto);
  EXPECT_EQ(Dispatch("", false), StartAction::ShowConfig);
  EXPECT_EQ(HackTarget("", "0x400007"), 0x400007u);
  EXPECT_EQ(Dispatch("--window-id 0x2a"), StartAction::DrawInto);
  EXPECT_EQ(Dispatch("--rooted"), StartAction::Unknown);
  EXPECT_EQ(HackTarget("--window-id 0x2a", ""), 42u);
  EXPECT_EQ(HackTarget("--window-id 42", "0x99"), 42u);
  EXPECT_EQ(HackTarget("--root", "0x400007"), 0x400007u);
  EXPECT_EQ(HackTarget("--root", "4194311"), 4194311u);
  EXPECT_EQ(HackTarget("--root", ""), 0u) << "no daemon: the root window";
  for (const char* line : {"--window-id", "--window-id ", "--window-id 0", "--window-id 12z", "--window-id -5",
                           "--window-id 0x", "--window-id 99999999999999999999999", "/s"})
    EXPECT_FALSE(HackTarget(line, "")) << line;
  EXPECT_FALSE(HackTarget("--root", "not a window"));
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
  EXPECT_EQ(HintKeyAction(0), HintKeyAnswer::Nothing);
  EXPECT_EQ(HintKeyAction(27), HintKeyAnswer::EndProgram);
  for (char32_t c : {U'\r', U' ', U'a', U'あ', char32_t(8)}) EXPECT_EQ(HintKeyAction(c), HintKeyAnswer::Close);
  // 4515 x 510 twips at 96 DPI, centred on a 1920 x 1080 window.
  EXPECT_EQ(HintRect(1920, 1080, 96.0 / 1440), (Rect{809, 523, 1110, 557}));
}

// The hint's state: five seconds from the moment it is shown, the eleventh
// move brings it, moves count on while it stands on another window, and
// closing it clears the count; its window gone, it moves to another or,
// with none left, is down with its count kept.
TEST(HintState, TimeMovesAndItsWindow) {
  HintState hint;
  for (int i = 0; i < hint::kMoveLimit; ++i) EXPECT_FALSE(hint.CountMove());
  EXPECT_TRUE(hint.CountMove()) << "the eleventh move";
  hint.Open(2, 10.0);
  EXPECT_FALSE(hint.CountMove()) << "no move counts while it is up";
  EXPECT_EQ(hint.move_count(), hint::kMoveLimit + 1);
  EXPECT_EQ(hint.window(), 2);
  EXPECT_FALSE(hint.TimeUp(14.99));
  EXPECT_TRUE(hint.TimeUp(15.0 - WakeGrid::kSlack)) << "a wake's slack early counts";
  hint.MoveTo(0);
  EXPECT_TRUE(hint.up());
  EXPECT_EQ(hint.deadline(), 15.0) << "its time runs on";
  hint.Close();
  EXPECT_FALSE(hint.up());
  EXPECT_EQ(hint.move_count(), 0);
  EXPECT_EQ(hint.deadline(), kNoWake);
  hint.CountMove();
  hint.Open(1, 20.0);
  hint.MoveTo(-1);
  EXPECT_FALSE(hint.up());
  EXPECT_FALSE(hint.TimeUp(1e9));
  EXPECT_EQ(hint.move_count(), 1);
}

// A window's sight: a frame callback outstanding for over a second makes it
// unseen (the first one asked counts); seen again, none is outstanding.
TEST(Visibility, LateFrameCallbacks) {
  Visibility sight;
  EXPECT_FALSE(sight.Late(100.0)) << "none asked";
  sight.FrameAsked(1.0);
  sight.FrameAsked(1.5);
  EXPECT_FALSE(sight.Late(1.0 + Visibility::kUnseenAfter));
  EXPECT_TRUE(sight.Late(1.01 + Visibility::kUnseenAfter));
  EXPECT_TRUE(sight.Set(false));
  EXPECT_FALSE(sight.Set(false)) << "no change";
  EXPECT_FALSE(sight.Late(10.0)) << "an unseen window is not late";
  EXPECT_TRUE(sight.Set(true));
  EXPECT_FALSE(sight.Late(10.0)) << "seen again: nothing outstanding";
  sight.FrameAsked(20.0);
  sight.FrameCame();
  EXPECT_FALSE(sight.Late(30.0));
}

// The looks: the power at once the first time, then every period, and only
// for a front-end that asked; the display asked about the input once its
// last answer is a period old.
TEST(DisplayLooks, Periods) {
  DisplayLooks looks;
  EXPECT_FALSE(looks.TakePower(0.0)) << "not asked for";
  looks.power = true;
  EXPECT_TRUE(looks.TakePower(5.0));
  EXPECT_FALSE(looks.TakePower(6.0));
  EXPECT_TRUE(looks.TakePower(7.0 - WakeGrid::kSlack));
  EXPECT_DOUBLE_EQ(looks.power_at(), 9.0 - WakeGrid::kSlack);
  EXPECT_TRUE(looks.InputAsksDisplay(0.0)) << "never answered";
  looks.InputAnswered(3.0);
  EXPECT_FALSE(looks.InputAsksDisplay(4.9));
  EXPECT_TRUE(looks.InputAsksDisplay(3.0 + DisplayLooks::kInputPeriod));
}

}  // namespace
}  // namespace tamaro
