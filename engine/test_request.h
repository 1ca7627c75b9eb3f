// The test request: the caption of the settings dialog's frame. Its designed
// text asks for nothing; a test button writes "T" and its index there, and
// the saver's sequencer reads it at the start of every run.
#pragma once

#include <string>
#include <string_view>

#include "surface/numbers.h"

namespace tamaro {

// The frame's designed caption: no request.
inline constexpr std::string_view kNoTestRequest = "テスト";

// What test button `index` writes: button 5 gives "T5".
inline std::string TestRequestFor(int index) {
  std::string request = std::to_string(index);
  request.insert(request.begin(), 'T');  // not "T" + ...: GCC 12 warns falsely there
  return request;
}

// The pattern a caption asks for: the value of its last character, as the
// run time's Val reads it (a digit gives its value, anything else 0).
constexpr Int16 TestRequestMode(std::string_view caption) {
  if (caption.empty()) return 0;
  const char last = caption.back();
  return last >= '0' && last <= '9' ? static_cast<Int16>(last - '0') : Int16{0};
}

}  // namespace tamaro
