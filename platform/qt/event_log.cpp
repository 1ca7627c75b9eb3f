#include "platform/qt/event_log.h"

#include <QtGlobal>

namespace tamaro::qt {

void EventLog::OpenFromEnvironment() {
  const QString path = qEnvironmentVariable("TAMARO_EVENT_LOG");
  if (!path.isEmpty()) file_ = std::fopen(path.toLocal8Bit().constData(), "a");
}

void EventLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void EventLog::Line(const QString& text) {
  if (!file_) return;
  std::fputs(text.toUtf8().constData(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace tamaro::qt
