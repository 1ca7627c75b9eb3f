// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus),
// for idle start where the compositor offers no idle protocol: one idle
// watch for the idle time, and a user-active watch after each time it
// fires. Before the saver starts, GNOME's session manager is asked whether
// something inhibits idle (a video playing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

#include "platform/linux/event_loop.h"
#include "shell/idle_start.h"


namespace tamaro::linux_idle {

class MutterIdle : public linux_env::LoopSource {
 public:
  // Tells `rules` when the session is idle and active again. Null, with
  // `why`, where there is no session bus or no idle monitor on it.
  static std::unique_ptr<MutterIdle> Open(std::uint32_t seconds, IdleStart& rules, std::string& why);
  MutterIdle(const MutterIdle&) = delete;
  MutterIdle& operator=(const MutterIdle&) = delete;
  ~MutterIdle() override;

  int fd() const override;
  short events() const override;
  int timeout() const override;
  bool BeforeSleep(std::string& lost) override;
  bool Run(short revents, std::string& lost) override;

 private:
  explicit MutterIdle(IdleStart& rules) : rules_(rules) {}
  static int OnWatchFired(sd_bus_message* message, void* self, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
  bool IdleInhibited();
  bool Process(std::string& lost);

  IdleStart& rules_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* fired_slot_ = nullptr;
  sd_bus_slot* owner_slot_ = nullptr;
  std::uint32_t idle_watch_ = 0;
  std::uint32_t active_watch_ = 0;
  std::string lost_;  // what a signal said has gone
};

}  // namespace tamaro::linux_idle
