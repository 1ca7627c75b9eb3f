// The loop the Linux programs run on where Qt's does not earn its place (the
// Wayland saver, idle start's waiting program): file descriptors and one
// deadline. It sleeps until a descriptor has news, a source's own time
// comes or the deadline does: no wake while nothing happens. Where the
// settings dialog runs beside the saver, the same sources run on Qt's loop
// instead (platform/qt/qt_loop.h).
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/pacing_clock.h"

namespace tamaro::linux_env {

// One thing a loop watches: a connection to a display, a bus or a child.
class LoopSource {
 public:
  virtual ~LoopSource() = default;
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
  // After it woke: `revents` what came on the descriptor (0 when nothing
  // did). False, with `lost`, when the other end has gone.
  virtual bool Run(short revents, std::string& lost) = 0;
};

// A loop as the programs' parts see it.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Watches `source` until the loop ends (it outlives the loop's running).
  virtual void Add(LoopSource& source) = 0;
  // The one deadline, on the clock reports are stamped with (SteadySeconds):
  // once it comes, `due` runs with the time; a later call replaces the one
  // before, and a deadline that came is spent. kNoWake: none.
  virtual void WakeAt(double at) = 0;
  std::function<void(double now)> due;
  // The loop ends: it returns `status`.
  virtual void Quit(int status) = 0;
};

// The loop of its own: poll(2) over the sources' descriptors.
class PollLoop : public EventLoop {
 public:
  void Add(LoopSource& source) override { sources_.push_back(&source); }
  void WakeAt(double at) override { at_ = at; }
  void Quit(int status) override { status_ = status; }
  // Runs until Quit; 1, with `lost`, when a source's other end goes or the
  // loop cannot wait.
  int Run(std::string& lost);

 private:
  std::vector<LoopSource*> sources_;
  double at_ = kNoWake;
  std::optional<int> status_;
};

}  // namespace tamaro::linux_env
