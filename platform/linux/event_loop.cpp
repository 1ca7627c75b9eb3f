/*
 * Each round prepares the sources, sleeps in poll() for the shortest wait, runs every source, and
 * then the deadline if it has come.
 */
#include "platform/linux/event_loop.h"

#include <cerrno>
#include <cstring>

#include "shell/front_end.h"

namespace tamaro::linux_env {

int PollLoop::Run(std::string& lost) {
  // Sized once, so Add() must come before Run().
  std::vector<pollfd> fds(sources_.size());
  while (!status_) {
    int timeout = -1;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (!sources_[i]->BeforeSleep(lost)) return 1;
      fds[i] = {sources_[i]->fd(), sources_[i]->events(), 0};
      const int t = sources_[i]->timeout();
      if (t >= 0 && (timeout < 0 || t < timeout)) timeout = t;
    }
    const int until_due = WakeDelayMilliseconds(at_, SteadySeconds());
    // Waits of -1 and 800 with a deadline in 250 give 250.
    if (until_due >= 0 && (timeout < 0 || until_due < timeout)) timeout = until_due;
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno != EINTR) {
        lost = "cannot wait: " + std::string(std::strerror(errno));
        return 1;
      }
      // A signal cut the wait short: the sources still run, with no events.
      for (pollfd& fd : fds) fd.revents = 0;
    }
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (!sources_[i]->Run(fds[i].revents, lost)) return 1;
    if (status_) break;
    if (at_ < kNoWake && WakeDelayMilliseconds(at_, SteadySeconds()) == 0) {
      // Spent before the call, so a WakeAt() made by `due` is kept.
      at_ = kNoWake;
      if (due) due(SteadySeconds());
    }
  }
  return *status_;
}

}  // namespace tamaro::linux_env
