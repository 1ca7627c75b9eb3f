// The lock's password check, through PAM with the package's own service
// (/etc/pam.d/tamaro, which takes the system's common-auth), for the user
// the program runs as. It runs on a thread of its own so that the pictures
// and the prompt stay live while PAM's modules take their time (a wrong
// password's delay, a directory on the network); the answer comes back on
// the loop. Nothing of the password is kept or written: PAM's modules get
// it through the conversation and wipe their copy.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <thread>

#include "platform/linux/event_loop.h"

namespace tamaro::linux_env {

class PasswordCheck : public LoopSource {
 public:
  static constexpr const char* kService = "tamaro";

  // ok() is false, with why(), where the user or the loop's descriptor
  // cannot be had.
  PasswordCheck();
  // Waits for a check under way.
  ~PasswordCheck() override;
  PasswordCheck(const PasswordCheck&) = delete;
  PasswordCheck& operator=(const PasswordCheck&) = delete;

  bool ok() const { return fd_ >= 0 && !user_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& user() const { return user_; }

  // Checks `typed` (a 0 follows it in memory), which stays as it is until
  // `answered` runs on the loop with the answer. One check at a time.
  void Start(std::span<const char> typed);
  // Waits for a check under way to end (its answer then comes to nobody).
  void Wait();
  std::function<void(bool right)> answered;

  int fd() const override { return fd_; }
  bool Run(short revents, std::string& lost) override;

 private:
  int fd_ = -1;  // an eventfd the thread writes when it has the answer
  std::string user_, why_;
  std::thread thread_;
  std::atomic<bool> right_{false};
};

}  // namespace tamaro::linux_env
