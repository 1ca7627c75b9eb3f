/*
 * Takes an exclusive flock on a file named after the display and turns the outcome into a verdict
 * on whether this copy goes on. The constructor does the work once: it checks the directory, opens
 * and checks the file, then tries the lock, and the first step that fails leaves Unavailable with
 * its reason. The lock lives with the open descriptor, so the object has to outlast the run it
 * guards.
 */
#include "platform/linux/instance_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/display_env.h"
#include "shell/command_line.h"

namespace tamaro::linux_env {

std::string InstanceLock::FileName(const std::string& display) {
  std::string name = "tamaro-";
  // Each byte gives one byte, so the name has at most 7 + 128 + 5 = 140. A '/' becomes '_' too,
  // which keeps the file inside the directory; ":0" gives "tamaro-_0.lock".
  for (char c : display.substr(0, 128)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".lock";
}

InstanceLock::InstanceLock(const std::string& runtime_dir, const std::string& display) {
  auto unavailable = [this](const std::string& why) {
    result_ = Result::Unavailable;
    reason_ = why;
  };
  if (runtime_dir.empty() || runtime_dir.front() != '/') {
    unavailable("XDG_RUNTIME_DIR is not set to a full path");
    return;
  }
  // The directory must be the user's own and closed to everyone else, so no
  // one else can plant or hold the lock file.
  struct stat dir {};
  if (lstat(runtime_dir.c_str(), &dir) != 0) {
    unavailable(runtime_dir + ": " + std::strerror(errno));
    return;
  }
  // 0077 picks out the group and other bits: 0700 leaves 0 and passes, 0750 leaves 0050 and is
  // turned down.
  if (!S_ISDIR(dir.st_mode) || dir.st_uid != getuid() || (dir.st_mode & 0077) != 0) {
    unavailable(runtime_dir + " is not a directory of this user's with mode 0700");
    return;
  }
  const std::string path = runtime_dir + "/" + FileName(display);
  // An flock belongs to the open file, not the process, so a descriptor inherited across exec
  // would keep the lock after this program ended; O_CLOEXEC prevents that.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    unavailable(path + ": " + std::strerror(errno));
    return;
  }
  struct stat file {};
  if (fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != getuid()) {
    unavailable(path + " is not a regular file of this user's");
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    result_ = Result::Acquired;
  } else if (errno == EWOULDBLOCK) {
    result_ = Result::HeldByAnother;
  } else {
    unavailable(path + ": " + std::strerror(errno));
  }
}

bool InstanceLock::GoesOn() const {
  if (result_ == Result::Unavailable) ErrorLine("tamaro: running without the one-copy check: " + reason_);
  return GoesOnAfter(result_ == Result::HeldByAnother ? CopyCheck::AnotherRuns
                     : result_ == Result::Unavailable ? CopyCheck::CannotCheck
                                                      : CopyCheck::OnlyCopy);
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

}  // namespace tamaro::linux_env
