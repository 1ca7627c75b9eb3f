// The one capture of event lines in the unit tests: every line written
// while it lives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event_log.h"

namespace tamaro {

struct LogLines {
  LogLines() {
    event_log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { event_log::SetSink(nullptr); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  // Lines that start with `prefix`.
  std::size_t Count(const std::string& prefix) const {
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::vector<std::string> lines;
};

}  // namespace tamaro
