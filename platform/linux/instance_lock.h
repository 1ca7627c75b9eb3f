// The previous-instance test on Linux: an flock on a file in the user's own
// runtime directory, one per display. Only the user can take it (the
// directory is theirs, mode 0700), and the kernel drops it when the holder
// ends, however it ends.
#pragma once

#include <string>

namespace tamaro::linux_env {

class InstanceLock {
 public:
  enum class Result {
    Acquired,       // no other copy runs on this display
    HeldByAnother,  // another copy runs: this one ends at once
    Unavailable,    // no lock could be taken (see reason()): run anyway
  };

  // runtime_dir: $XDG_RUNTIME_DIR; display: the display's name.
  InstanceLock(const std::string& runtime_dir, const std::string& display);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result result() const { return result_; }
  // The one-copy rule with this lock's result: where no lock could be
  // taken, says so on standard error and goes on. False when another copy
  // runs and this one must end.
  bool GoesOn() const;
  // Why the lock is unavailable, in one line.
  const std::string& reason() const { return reason_; }

  // The lock file's name for a display: characters other than letters,
  // digits, '.', '_' and '-' become '_', and the name stays short.
  static std::string FileName(const std::string& display);

 private:
  int fd_ = -1;
  Result result_ = Result::Unavailable;
  std::string reason_;
};

}  // namespace tamaro::linux_env
