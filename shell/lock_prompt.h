// The lock's password prompt (tamaro --lock): the rules of the keys typed
// into the hint while the session is locked, and what the hint then says.
// The text typed lives in memory the front-end keeps out of swap and core
// files; it is wiped after every check, on Escape and when the prompt
// closes, and nothing but its length leaves this unit, as dots.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tamaro {

// The prompt's texts, in the hint's look (its box, font and colours).
namespace lock_prompt {
inline constexpr std::string_view kAsk = "パスワードを入力";      // nothing typed yet
inline constexpr std::string_view kDot = "●";                      // one for each character typed
inline constexpr std::string_view kChecking = "確認中…";            // the check runs
inline constexpr std::string_view kWrong = "パスワードが違います";  // the last check failed
inline constexpr std::string_view kCapsLock = " [Caps Lock]";      // after the text while Caps Lock is on
// The room the typed text has, in bytes with its ending 0: what passes it
// is dropped.
inline constexpr std::size_t kMemoryBytes = 1024;
// The dots shown at most: more characters than this show as many dots.
inline constexpr std::size_t kMostDots = 12;
}  // namespace lock_prompt

// Wipes memory that held a secret; the writes are never left out.
void WipeSecret(std::span<char> memory);

class LockPrompt {
 public:
  // What a key asks of the core.
  enum class Answer {
    Nothing,  // a key that does nothing here (or none while a check runs)
    Changed,  // what the prompt shows changed
    Check,    // Enter with text: check typed()
    Close,    // Escape: what was typed is wiped and the prompt closes
  };

  // `memory`: where the typed text lives (its last byte stays 0).
  explicit LockPrompt(std::span<char> memory) : memory_(memory) {}
  ~LockPrompt() { Clear(); }
  LockPrompt(const LockPrompt&) = delete;
  LockPrompt& operator=(const LockPrompt&) = delete;

  // A key's character (0 for none): Escape closes, Enter checks, Backspace
  // takes the last character back, other characters are typed (those past
  // the memory's room are dropped), other control characters do nothing.
  // While a check runs every key does nothing.
  Answer Key(char32_t character);
  // The text typed, UTF-8, without its ending 0 (which follows it in
  // memory); it stays as it is while the check runs.
  std::span<const char> typed() const { return memory_.first(length_); }
  bool empty() const { return length_ == 0; }
  bool checking() const { return checking_; }
  // The check's answer: the text is wiped; a wrong one is said until the
  // next key.
  void Checked(bool right);
  // Wipes the text; the prompt says nothing of a failure any more.
  void Clear();
  // Caps Lock as the keyboard reports it.
  void set_caps_lock(bool on) { caps_lock_ = on; }
  // What the hint's box says now.
  std::string Label() const;

 private:
  std::span<char> memory_;
  std::size_t length_ = 0;      // bytes typed
  std::size_t characters_ = 0;  // characters typed
  bool checking_ = false;
  bool wrong_ = false;
  bool caps_lock_ = false;
};

}  // namespace tamaro
