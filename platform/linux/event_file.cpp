/*
 * Appends event lines to a file by way of a sink given to the event log. The sink is installed
 * only once the file has been opened and checked; otherwise the program carries on without one.
 */
#include "platform/linux/event_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/event_log.h"
#include "platform/linux/display_env.h"

namespace tamaro::linux_env::event_file {
namespace {

std::FILE* file = nullptr;

}  // namespace

void OpenFromEnvironment() {
  const char* path = std::getenv("TAMARO_EVENT_LOG");
  if (!path || !*path) return;
  // Only a regular file, never through a symlink, readable by this user alone
  // when it is made.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    ErrorLine(std::string("tamaro: no event log: ") + path + ": " + std::strerror(errno));
    return;
  }
  struct stat info {};
  // Asked of the open descriptor, not the path, so the answer is about the very file that gets
  // written.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ErrorLine(std::string("tamaro: no event log: ") + path + " is not a regular file");
    close(fd);
    return;
  }
  // From here the stream owns the descriptor, and fclose() closes both.
  file = fdopen(fd, "a");
  if (!file) {
    close(fd);
    return;
  }
  event_log::SetSink([](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
  });
}

void Close() {
  // The sink writes to `file`, so it goes before the file is closed.
  event_log::SetSink(nullptr);
  if (file) std::fclose(file);
  file = nullptr;
}

}  // namespace tamaro::linux_env::event_file
