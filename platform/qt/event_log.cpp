/*
 * Appends the engine's event lines to the file an environment variable names, and stays off when
 * that is unset or empty. Opening installs a sink that writes through the shared file pointer;
 * Close removes the sink before it closes the file, so that no line goes to a closed stream.
 */
#include "platform/qt/event_log.h"

#include <QByteArray>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/event_log.h"

namespace tamaro::qt::event_file {
namespace {

std::FILE* file = nullptr;

}  // namespace

void OpenFromEnvironment() {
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
  // Checked on the open descriptor, so the answer is about the very file that will be written.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::cerr << "tamaro: no event log: " << path.constData() << " is not a regular file\n";
    close(fd);
    return;
  }
  file = fdopen(fd, "a");
  if (!file) {
    close(fd);
    return;
  }
  event_log::SetSink([](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    // Flushed line by line, so lines already logged survive an abrupt end of the program.
    std::fflush(file);
  });
}

void Close() {
  event_log::SetSink(nullptr);
  if (file) std::fclose(file);
  file = nullptr;
}

}  // namespace tamaro::qt::event_file
