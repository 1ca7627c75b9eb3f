#include "platform/qt/event_log.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamaro::qt {

void EventLog::OpenFromEnvironment() {
  const QByteArray path = qgetenv("TAMARO_EVENT_LOG");
  if (path.isEmpty()) return;
  // Only a regular file, never through a symlink, readable by this user alone
  // when it is made.
  const int fd = open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::cerr << "tamaro: no event log: " << path.constData() << ": " << std::strerror(errno) << "\n";
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::cerr << "tamaro: no event log: " << path.constData() << " is not a regular file\n";
    close(fd);
    return;
  }
  file_ = fdopen(fd, "a");
  if (!file_) close(fd);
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
