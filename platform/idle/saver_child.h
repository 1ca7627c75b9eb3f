// The saver the waiting program starts: `tamaro /s` (or `tamaro --lock`), its output the
// program's own, ended with the program however the program ends. Its end
// comes through a descriptor (a signalfd for SIGCHLD), so the loop sleeps
// until then.
#pragma once

#include <string>

#include "platform/linux/event_loop.h"
#include "shell/idle_start.h"

namespace tamaro::linux_idle {

class SaverChild : public linux_env::LoopSource {
 public:
  // `program`: the saver's full path, started with `line` ("/s", or
  // "--lock" to lock the session). Blocks SIGCHLD for the loop to read.
  SaverChild(std::string program, std::string line);
  ~SaverChild() override;
  SaverChild(const SaverChild&) = delete;
  SaverChild& operator=(const SaverChild&) = delete;

  // The rules to tell when the saver ends.
  void Tell(IdleStart& rules) { rules_ = &rules; }
  // Starts it; false, with one line, where it cannot be started.
  bool Start();

  int fd() const override { return signals_; }
  bool Run(short revents, std::string& lost) override;

 private:
  std::string program_, line_;
  int signals_ = -1;
  int pid_ = -1;
  IdleStart* rules_ = nullptr;
};

}  // namespace tamaro::linux_idle
