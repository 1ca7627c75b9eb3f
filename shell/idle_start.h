// Idle start: the program waits until the session has been idle for a time
// the user gives, runs the saver, and waits again after it ends. The rules
// live here; where the idle notices come from (the compositor, GNOME's idle
// monitor, the X server) is a front-end's matter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace tamaro {

// Where the idle notices come from, as the event log and the errors name it.
enum class IdleSource {
  IdleNotify,    // the compositor's ext_idle_notifier_v1
  KdeIdle,       // the compositor's org_kde_kwin_idle
  MutterMonitor, // GNOME's org.gnome.Mutter.IdleMonitor on the session bus
  ScreenSaverExtension,  // the X server's MIT-SCREEN-SAVER idle time
};
std::string_view IdleSourceName(IdleSource source);

// One idle period starts the saver once: when the session becomes idle and
// no saver runs, it is started; it is not started again until the session
// has been active and idle once more (a saver that ends at once, a second
// copy say, does not start one after another). Every step goes to the event
// log: "idle", "active", "saver started", "saver ended with status N"
// ("saver crashed").
class IdleStart {
 public:
  // `start_saver`: starts the saver's process; false when it could not be
  // started (then the mode waits for the next idle period).
  explicit IdleStart(std::function<bool()> start_saver) : start_saver_(std::move(start_saver)) {}

  // The source is watching: "waiting for N s idle by SOURCE".
  void Watching(IdleSource source, std::uint32_t seconds);
  void Idle();
  // Idle, but something holds it back (a video playing): "idle inhibited",
  // and no saver.
  void Inhibited();
  void Active();
  // `status` the saver's exit status, negative for a crash.
  void SaverEnded(int status);
  bool saver_running() const { return saver_running_; }

 private:
  std::function<bool()> start_saver_;
  bool saver_running_ = false;
  bool started_this_period_ = false;
  bool idle_ = false;
};

// A source that reads the idle time rather than being told (the X server's):
// when to read it next, in milliseconds from now, given what it read. Below
// the idle time: when the idle time would be reached if nobody moved; past
// it, once a second, to see when somebody does.
std::uint32_t NextIdleLook(std::uint64_t idle_milliseconds, std::uint32_t idle_seconds);
// What a reading means: idle from the idle time on, active before it.
inline bool IsIdle(std::uint64_t idle_milliseconds, std::uint32_t idle_seconds) {
  return idle_milliseconds >= std::uint64_t{idle_seconds} * 1000;
}

// The readings of such a source, told to the rules. Besides what each
// reading says, input that came between two readings ends the idle period
// even where the idle time is past again by the second (a key right after a
// reading, at the shortest idle time): with no input the idle time grows by
// the time between the readings, and one that grew less saw input.
class IdleReadings {
 public:
  // How much less the idle time may grow than the clock between two
  // readings without counting as input: the two clocks' jitter.
  static constexpr std::uint64_t kSlackMilliseconds = 250;

  IdleReadings(std::uint32_t idle_seconds, IdleStart& rules) : idle_seconds_(idle_seconds), rules_(rules) {}
  // `now_milliseconds` on a monotonic clock; `idle_milliseconds` the idle
  // time read then. Returns when to read next, in milliseconds from now.
  std::uint32_t Read(std::uint64_t now_milliseconds, std::uint64_t idle_milliseconds);

 private:
  std::uint32_t idle_seconds_;
  IdleStart& rules_;
  bool read_before_ = false;
  std::uint64_t last_now_ = 0;
  std::uint64_t last_idle_ = 0;
};

}  // namespace tamaro
