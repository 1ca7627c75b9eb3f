// Event lines for tests and diagnostics, written when TAMARO_EVENT_LOG
// names a file ("block 5", "hint shown", "focus Command1", ...).
#pragma once

#include <QString>
#include <cstdio>

namespace tamaro::qt {

class EventLog {
 public:
  static void OpenFromEnvironment();
  static void Close();
  static void Line(const QString& text);

 private:
  static inline std::FILE* file_ = nullptr;
};

}  // namespace tamaro::qt
