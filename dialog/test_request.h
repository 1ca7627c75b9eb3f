// The test request: the frame caption that a test button writes and the
// saver's sequencer reads when it starts.
#pragma once

#include <string>

namespace tamaro::dialog {

// "T" followed by the button's index in decimal: button 5 gives "T5".
inline std::string TestRequestFor(int index) {
  std::string request = std::to_string(index);
  request.insert(request.begin(), 'T');
  return request;
}

}  // namespace tamaro::dialog
