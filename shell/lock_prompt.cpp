/*
 * Edits a password in place as UTF-8, one key at a time, and makes the label that stands for it.
 * Key answers what the caller has to do; after Check it ignores keys until Checked brings the
 * result, which wipes the password whether right or wrong. Label shows typed characters only as
 * dots, up to a limit.
 */
#include "shell/lock_prompt.h"

#include <algorithm>

namespace tamaro {

void WipeSecret(std::span<char> memory) {
  // Volatile, so the compiler cannot drop these writes when the memory is not read afterwards.
  volatile char* p = memory.data();
  for (std::size_t i = 0; i < memory.size(); ++i) p[i] = 0;
}

namespace {

// The character's UTF-8 bytes into `out`; their count (0 for none that
// UTF-8 can carry).
std::size_t Utf8(char32_t c, char (&out)[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Surrogates have no UTF-8 form; Key drops a character whose count is 0.
  if (c >= 0xD800 && c < 0xE000) return 0;
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  if (c < 0x110000) {
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
  }
  return 0;
}

constexpr char32_t kBackspace = 8, kReturn = 13, kNewLine = 10, kEscape = 27, kDelete = 127;

}  // namespace

LockPrompt::Answer LockPrompt::Key(char32_t character) {
  // The check reads this same memory, so no key may change it meanwhile.
  if (checking_ || character == 0) return Answer::Nothing;
  if (character == kEscape) {
    Clear();
    return Answer::Close;
  }
  if (character == kReturn || character == kNewLine) {
    if (length_ == 0) return Answer::Nothing;
    checking_ = true;
    return Answer::Check;
  }
  if (character == kBackspace || character == kDelete) {
    // Nothing to delete, but the key still takes down the wrong-password label.
    if (length_ == 0) return wrong_ ? (wrong_ = false, Answer::Changed) : Answer::Nothing;
    // Back over the continuation bytes, then the character's first.
    while (length_ > 0) {
      // For "é" (C3 A9) A9 is cleared first, then C3 ends the loop: two bytes gone, one character
      // less.
      const auto byte = static_cast<unsigned char>(memory_[--length_]);
      memory_[length_] = 0;
      if ((byte & 0xC0) != 0x80) break;
    }
    --characters_;
    return Answer::Changed;
  }
  if (character < 32 || (character >= 0x80 && character < 0xA0)) return Answer::Nothing;
  char bytes[4];
  const std::size_t count = Utf8(character, bytes);
  const bool was_wrong = wrong_;
  wrong_ = false;
  // One byte stays free for the closing 0: 8 bytes of memory take 7 of text. Empty memory is
  // tested first because size() - 1 would wrap. A character that does not fit is dropped whole.
  if (count == 0 || memory_.empty() || length_ + count > memory_.size() - 1)
    return was_wrong ? Answer::Changed : Answer::Nothing;
  std::copy(bytes, bytes + count, memory_.begin() + static_cast<std::ptrdiff_t>(length_));
  WipeSecret(bytes);
  length_ += count;
  ++characters_;
  return Answer::Changed;
}

void LockPrompt::Checked(bool right) {
  checking_ = false;
  Clear();
  // Set after Clear, which resets it.
  wrong_ = !right;
}

void LockPrompt::Clear() {
  WipeSecret(memory_);
  length_ = characters_ = 0;
  wrong_ = false;
}

std::string LockPrompt::Label() const {
  std::string label;
  if (checking_) {
    label = lock_prompt::kChecking;
  } else if (characters_ > 0) {
    for (std::size_t i = 0; i < std::min(characters_, lock_prompt::kMostDots); ++i) label += lock_prompt::kDot;
  } else {
    label = wrong_ ? lock_prompt::kWrong : lock_prompt::kAsk;
  }
  if (caps_lock_) label += lock_prompt::kCapsLock;
  return label;
}

}  // namespace tamaro
