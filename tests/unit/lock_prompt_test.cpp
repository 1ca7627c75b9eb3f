// The lock's password prompt: what keys do to the text typed and to what
// the box says, where the text lives and when it is wiped; and the screens
// core in lock mode: the prompt's ways (the key that brings it counts,
// Escape clears and closes, its time closes it only empty), the check off
// the core, a wrong password counted and a right one unlocking, and nothing
// that ends the program but that.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "screens_rig.h"
#include "shell/lock_prompt.h"

namespace tamaro {
namespace {

constexpr char32_t kEsc = 27, kEnter = 13, kBack = 8;

std::string Dots(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += lock_prompt::kDot;
  return s;
}

bool AllZero(const std::vector<char>& memory) {
  return std::all_of(memory.begin(), memory.end(), [](char c) { return c == 0; });
}

TEST(LockPrompt, KeysMakeTheTextAndTheBoxShowsDotsOnly) {
  struct Case {
    const char* name;
    std::u32string keys;
    std::size_t room;  // bytes of memory, with the ending 0
    std::string typed;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"nothing typed asks", U"", 64, "", std::string(lock_prompt::kAsk)},
      {"letters", U"abc", 64, "abc", Dots(3)},
      {"UTF-8, one dot a character", U"pä\u3042\U0001F600", 64, "p\xC3\xA4\xE3\x81\x82\xF0\x9F\x98\x80", Dots(4)},
      {"Backspace takes back a whole character", U"a\u3042\u0008", 64, "a", Dots(1)},
      {"Backspace on nothing", U"\u0008\u0008x", 64, "x", Dots(1)},
      {"Delete as Backspace", U"ab\u007F", 64, "a", Dots(1)},
      {"control keys and no character do nothing", std::u32string(U"a\u0001\0\t\u0085b", 6), 64, "ab", Dots(2)},
      {"Enter on nothing does nothing", U"\r", 64, "", std::string(lock_prompt::kAsk)},
      {"past the room is dropped", U"abcdef", 4, "abc", Dots(3)},
      {"a character that does not fit whole is dropped", U"ab\u3042c", 4, "abc", Dots(3)},
      {"at most twelve dots", std::u32string(20, U'x'), 64, std::string(20, 'x'), Dots(lock_prompt::kMostDots)},
  };
  for (const Case& c : cases) {
    std::vector<char> memory(c.room, 0);
    LockPrompt prompt(memory);
    for (char32_t k : c.keys) prompt.Key(k);
    EXPECT_EQ(std::string(prompt.typed().data(), prompt.typed().size()), c.typed) << c.name;
    EXPECT_EQ(memory[prompt.typed().size()], 0) << c.name << ": a 0 follows the text";
    EXPECT_EQ(prompt.Label(), c.label) << c.name;
    EXPECT_EQ(prompt.Label().find(c.typed.empty() ? "\x01" : c.typed), std::string::npos) << c.name;
  }
}

TEST(LockPrompt, ChecksEscapeAndTheAnswerWipeTheText) {
  std::vector<char> memory(64, 0);
  LockPrompt prompt(memory);
  for (char32_t k : std::u32string(U"secret")) EXPECT_EQ(prompt.Key(k), LockPrompt::Answer::Changed);
  EXPECT_EQ(prompt.Key(kEnter), LockPrompt::Answer::Check);
  EXPECT_TRUE(prompt.checking());
  EXPECT_EQ(prompt.Label(), lock_prompt::kChecking);
  // While the check runs the text stands as given and every key is nothing.
  for (char32_t k : {U'x', kBack, kEsc, kEnter}) EXPECT_EQ(prompt.Key(k), LockPrompt::Answer::Nothing);
  EXPECT_EQ(std::string(prompt.typed().data(), prompt.typed().size()), "secret");
  prompt.Checked(false);
  EXPECT_TRUE(AllZero(memory)) << "wiped after a wrong one";
  EXPECT_TRUE(prompt.empty());
  EXPECT_EQ(prompt.Label(), lock_prompt::kWrong);
  EXPECT_EQ(prompt.Key(U'n'), LockPrompt::Answer::Changed);
  EXPECT_EQ(prompt.Label(), Dots(1)) << "the failure is said until the next key";
  EXPECT_EQ(prompt.Key(kEsc), LockPrompt::Answer::Close);
  EXPECT_TRUE(AllZero(memory)) << "wiped by Escape";
  EXPECT_EQ(prompt.Label(), lock_prompt::kAsk);
  prompt.Key(U'r');
  prompt.Key(kEnter);
  prompt.Checked(true);
  EXPECT_TRUE(AllZero(memory)) << "wiped after a right one";
  prompt.set_caps_lock(true);
  EXPECT_EQ(prompt.Label(), std::string(lock_prompt::kAsk) + std::string(lock_prompt::kCapsLock));
  {
    LockPrompt gone(memory);
    gone.Key(U'z');
  }
  EXPECT_TRUE(AllZero(memory)) << "wiped when the prompt goes";
}

// The core in lock mode over one monitor, shown, its clock at 10 s.
struct LockRig {
  LockRig() : memory(256, 0), rig({MonitorAt(1, 0, 640, 360, true)}, Settings()) {
    rig.front_end.now = 10;
    rig.front_end.pointer = {100, 100};
    rig.Show();
  }
  ScreensSettings Settings() {
    ScreensSettings s;
    s.lock_secret = memory;
    return s;
  }
  void Type(std::u32string_view keys) {
    for (char32_t k : keys) rig.HintKey(k);
  }
  std::vector<char> memory;
  Rig rig;
};

TEST(LockScreens, TheKeyThatBringsThePromptIsTypedButEscape) {
  {
    LockRig lock;
    lock.rig.Key(U's');
    ASSERT_TRUE(lock.rig.inspect.hint_up());
    EXPECT_EQ(lock.rig.front_end.hint_text, Dots(1));
    lock.Type(U"ecret\r");
    EXPECT_EQ(lock.rig.front_end.checked, "secret");
    EXPECT_EQ(lock.rig.front_end.hint_text, lock_prompt::kChecking);
  }
  {
    LockRig lock;
    lock.rig.Key(kEsc);
    ASSERT_TRUE(lock.rig.inspect.hint_up()) << "Escape on the saver brings the prompt";
    EXPECT_EQ(lock.rig.front_end.hint_text, lock_prompt::kAsk);
    lock.rig.HintKey(kEsc);
    EXPECT_FALSE(lock.rig.inspect.hint_up()) << "Escape in the prompt closes it";
    EXPECT_FALSE(lock.rig.front_end.Called("end")) << "and never ends the lock";
    for (int i = 0; i <= hint::kMoveLimit; ++i) lock.rig.Move(0);
    EXPECT_TRUE(lock.rig.inspect.hint_up()) << "the eleventh move brings it as in the saver";
  }
}

// The hint's five seconds close an empty prompt, and never one with text or
// one whose check runs; its time runs afresh from each key.
TEST(LockScreens, ThePromptsTimeClosesItOnlyEmpty) {
  LockRig lock;
  Rig& rig = lock.rig;
  rig.Key(U'a');
  rig.Run(30);
  EXPECT_TRUE(rig.inspect.hint_up()) << "text in it: it stays";
  rig.HintKey(kBack);
  rig.Run(4.9);
  EXPECT_TRUE(rig.inspect.hint_up()) << "emptied: five seconds from the last key";
  rig.Run(0.2);
  EXPECT_FALSE(rig.inspect.hint_up());
  EXPECT_TRUE(rig.log.Has("hint closed"));

  rig.Key(U'p');
  rig.HintKey(kEnter);
  rig.Run(30);
  EXPECT_TRUE(rig.inspect.hint_up()) << "a check under way: it stays";
  EXPECT_EQ(lock.memory[0], 'p') << "the text stands until the answer";
}

TEST(LockScreens, AWrongPasswordIsCountedARightOneUnlocks) {
  LockRig lock;
  Rig& rig = lock.rig;
  for (int round = 1; round <= 2; ++round) {
    rig.Key(U'x');
    lock.Type(U"7q\r");
    rig.Run(1);
    rig.screens.PasswordChecked(false, rig.front_end.now);
    EXPECT_TRUE(AllZero(lock.memory)) << round;
    EXPECT_TRUE(rig.log.Has("password wrong " + std::to_string(round))) << round;
    EXPECT_EQ(rig.front_end.hint_text, lock_prompt::kWrong);
    rig.Run(5.1);
    EXPECT_FALSE(rig.inspect.hint_up()) << "closed five seconds after the answer";
  }
  rig.screens.Closed();  // a window the system closes does not end the lock
  rig.screens.PasswordChecked(true, rig.front_end.now);  // an answer nobody asked for is nothing
  EXPECT_FALSE(rig.front_end.Called("unlock"));
  rig.screens.CapsLock(true);
  rig.Key(U'k');
  EXPECT_EQ(rig.front_end.hint_text, Dots(1) + std::string(lock_prompt::kCapsLock));
  lock.Type(U"9z\r");
  EXPECT_EQ(rig.front_end.checked, "k9z");
  rig.screens.PasswordChecked(true, rig.front_end.now);
  EXPECT_TRUE(rig.front_end.Called("unlock"));
  EXPECT_TRUE(rig.log.Has("unlocked"));
  EXPECT_FALSE(rig.front_end.Called("end"));
  EXPECT_TRUE(AllZero(lock.memory));
  for (const std::string& line : rig.log.lines)
    for (const char* typed : {"x7q", "k9z"}) EXPECT_EQ(line.find(typed), std::string::npos) << line;
}

// Without the lock's memory the hint is the saver's: Escape ends.
TEST(LockScreens, TheSaversHintIsUnchanged) {
  Rig rig({MonitorAt(1, 0, 640, 360, true)});
  rig.Show();
  rig.Key(U's');
  EXPECT_EQ(rig.front_end.hint_text, hint::kText);
  rig.screens.PasswordChecked(true, 0);
  rig.HintKey(kEsc);
  EXPECT_TRUE(rig.front_end.Called("end"));
  EXPECT_FALSE(rig.front_end.Called("unlock"));
}

}  // namespace
}  // namespace tamaro
