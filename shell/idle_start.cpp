/*
 * Turns idle and active notices into at most one saver start per idle period. Notices can go
 * straight to IdleStart; a polled idle time goes through IdleReadings, which makes each reading an
 * Idle or Active call and returns the delay to the next. Repeating a notice does nothing, since
 * IdleStart acts on changes only.
 */
#include "shell/idle_start.h"

#include "engine/event_log.h"

namespace tamaro {

std::string_view IdleSourceName(IdleSource source) {
  switch (source) {
    case IdleSource::IdleNotify: return "ext_idle_notifier_v1";
    case IdleSource::KdeIdle: return "org_kde_kwin_idle";
    case IdleSource::MutterMonitor: return "org.gnome.Mutter.IdleMonitor";
    case IdleSource::ScreenSaverExtension: return "MIT-SCREEN-SAVER";
  }
  return "";
}

void IdleStart::Watching(IdleSource source, std::uint32_t seconds) {
  event_log::Line("waiting for " + std::to_string(seconds) + " s idle by " + std::string(IdleSourceName(source)));
}

void IdleStart::Idle() {
  if (idle_) return;
  idle_ = true;
  event_log::Line("idle");
  if (saver_running_ || started_this_period_) return;
  // Marked before the attempt, so a failed start also uses up the period; Active clears the mark.
  started_this_period_ = true;
  saver_running_ = start_saver_();
  if (saver_running_) event_log::Line("saver started");
}

void IdleStart::Inhibited() { event_log::Line("idle inhibited"); }

void IdleStart::Active() {
  if (!idle_) return;
  idle_ = false;
  started_this_period_ = false;
  event_log::Line("active");
}

void IdleStart::SaverEnded(int status) {
  if (!saver_running_) return;
  saver_running_ = false;
  event_log::Line(status < 0 ? std::string("saver crashed") : "saver ended with status " + std::to_string(status));
}

std::uint32_t NextIdleLook(std::uint64_t idle_milliseconds, std::uint32_t idle_seconds) {
  const std::uint64_t due = std::uint64_t{idle_seconds} * 1000;
  if (idle_milliseconds >= due) return 1000;
  // With 600 s asked and 590000 ms read, the next look is in 10000 ms.
  return static_cast<std::uint32_t>(due - idle_milliseconds);
}

std::uint32_t IdleReadings::Read(std::uint64_t now_milliseconds, std::uint64_t idle_milliseconds) {
  if (read_before_ && now_milliseconds >= last_now_) {
    const std::uint64_t grown_without_input = last_idle_ + (now_milliseconds - last_now_);
    // With a 1 s limit, 1500 ms read and then 1000 ms a second later falls short of 2500: Active
    // ends the old period, and Idle below begins a new one.
    if (idle_milliseconds + kSlackMilliseconds < grown_without_input) rules_.Active();
  }
  read_before_ = true;
  last_now_ = now_milliseconds;
  last_idle_ = idle_milliseconds;
  if (IsIdle(idle_milliseconds, idle_seconds_))
    rules_.Idle();
  else
    rules_.Active();
  return NextIdleLook(idle_milliseconds, idle_seconds_);
}

}  // namespace tamaro
