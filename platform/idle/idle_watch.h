// One thing the waiting program watches in its poll loop: a source of idle
// notices (the compositor, the session bus, the X server) or the saver it
// started. The loop sleeps until one of their descriptors has something or
// the earliest time one asked for comes: no wake while nothing happens.
#pragma once

#include <poll.h>

#include <string>

namespace tamaro::linux_idle {

class IdleWatch {
 public:
  virtual ~IdleWatch() = default;
  virtual int fd() const = 0;
  // What to wait for on the descriptor.
  virtual short events() const { return POLLIN; }
  // Milliseconds until it must run without news on its descriptor; -1: not
  // until news comes.
  virtual int timeout() const { return -1; }
  // Before the loop sleeps: send what is queued, handle what was read.
  // False, with `lost`, when the other end has gone.
  virtual bool BeforeSleep(std::string& lost) {
    (void)lost;
    return true;
  }
  // After it woke: `revents` what came on the descriptor (0 when its time
  // came). False, with `lost`, when the other end has gone.
  virtual bool Run(short revents, std::string& lost) = 0;
};

}  // namespace tamaro::linux_idle
