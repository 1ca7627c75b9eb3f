/*
 * Turns the compositor's idle signals on the session bus into calls on the shared rules. Opening a
 * monitor connects, checks that the service is there, subscribes to its signals and then asks for
 * an idle watch. From then on the poll loop drives it: it asks for descriptor, events and timeout,
 * and both hooks drain the bus, which runs the signal handlers. A handler cannot stop the loop
 * itself, so a vanished service is noted in lost_ and reported once the bus is drained.
 */
#include "platform/idle/mutter_idle.h"

#include <cstring>
#include <ctime>

#include <systemd/sd-bus.h>

#include "platform/linux/display_env.h"

namespace tamaro::linux_idle {
namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kSessionManager = "org.gnome.SessionManager";
// The session manager's flag for "inhibit the session being marked idle".
constexpr std::uint32_t kInhibitIdle = 8;

// The bus's own error text wins; without one the result code is described, and its sign does not
// matter.
std::string Message(const sd_bus_error& error, int result) {
  if (error.message) return error.message;
  return std::strerror(result < 0 ? -result : result);
}

}  // namespace

// On every early return the unique_ptr destroys the half-built monitor, which releases whatever
// was opened so far.
std::unique_ptr<MutterIdle> MutterIdle::Open(std::uint32_t seconds, IdleStart& rules, std::string& why) {
  if (!linux_env::SessionBusNamed()) {
    why = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    return nullptr;
  }
  std::unique_ptr<MutterIdle> monitor(new MutterIdle(rules));
  int result = sd_bus_open_user(&monitor->bus_);
  if (result < 0) {
    why = std::string("no session bus: ") + std::strerror(-result);
    return nullptr;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // sd-bus stores a "b" value as an int, so a bool here would be overrun.
  int owned = 0;
  result = sd_bus_call_method(monitor->bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", &error, &reply, "s", kService);
  if (result >= 0) result = sd_bus_message_read(reply, "b", &owned);
  sd_bus_message_unref(reply);
  // The old pointer is dead after the unref, and the reply is unreferenced again after the
  // AddIdleWatch call.
  reply = nullptr;
  if (result < 0) {
    why = "no session bus: " + Message(error, result);
    sd_bus_error_free(&error);
    return nullptr;
  }
  if (!owned) {
    why = std::string("GNOME's idle monitor (") + kService + ") is not on the session bus";
    return nullptr;
  }
  // The monitor leaving the bus (the compositor ended or restarted):
  // nothing is left to say when the session is idle.
  result = sd_bus_match_signal(monitor->bus_, &monitor->owner_slot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameOwnerChanged", &MutterIdle::OnOwnerChanged, monitor.get());
  if (result >= 0)
    result = sd_bus_match_signal(monitor->bus_, &monitor->fired_slot_, kService, kPath, kInterface, "WatchFired",
                                 &MutterIdle::OnWatchFired, monitor.get());
  if (result < 0) {
    why = std::string("cannot hear GNOME's idle monitor: ") + std::strerror(-result);
    return nullptr;
  }
  // Both signal matches are in place before the watch exists, so its first firing cannot be
  // missed. The seconds are widened before multiplying: 4,294,968 s is 4,294,968,000 ms, too much
  // for 32 bits.
  result = sd_bus_call_method(monitor->bus_, kService, kPath, kInterface, "AddIdleWatch", &error, &reply, "t",
                              std::uint64_t{seconds} * 1000);
  if (result >= 0) result = sd_bus_message_read(reply, "u", &monitor->idle_watch_);
  sd_bus_message_unref(reply);
  if (result < 0) {
    why = "GNOME's idle monitor refused an idle watch: " + Message(error, result);
    sd_bus_error_free(&error);
    return nullptr;
  }
  return monitor;
}

// Slots and bus may still be null after a failed Open; the unref calls accept that.
MutterIdle::~MutterIdle() {
  sd_bus_slot_unref(fired_slot_);
  sd_bus_slot_unref(owner_slot_);
  sd_bus_flush_close_unref(bus_);
}

// The idle watch stays in place and can fire again, while a new user-active watch is requested at
// each idle firing. It is requested before the rules are told, so activity during their work still
// gets reported.
int MutterIdle::OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
  auto& self = *static_cast<MutterIdle*>(data);
  std::uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0) return 0;
  if (id == self.idle_watch_) {
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(self.bus_, kService, kPath, kInterface, "AddUserActiveWatch", nullptr, &reply, "") >= 0)
      sd_bus_message_read(reply, "u", &self.active_watch_);
    sd_bus_message_unref(reply);
    if (self.IdleInhibited())
      self.rules_.Inhibited();
    else
      self.rules_.Idle();
  } else if (id == self.active_watch_ && id != 0) {
    self.active_watch_ = 0;  // a user-active watch fires once
    self.rules_.Active();
  }
  return 0;
}

// The match covers every name on the bus, hence the filter; an empty new owner means that nobody
// took the name over.
int MutterIdle::OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto& self = *static_cast<MutterIdle*>(data);
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  if (name && std::strcmp(name, kService) == 0 && new_owner && !*new_owner)
    self.lost_ = "GNOME's idle monitor left the session bus";
  return 0;
}

// Where GNOME's session manager runs, it keeps the inhibitors (a video
// player's, a presentation's); where it does not, nothing inhibits.
bool MutterIdle::IdleInhibited() {
  // A failed or unanswered call leaves this at 0, so the session counts as not inhibited. The wait
  // is limited to two seconds because it blocks the whole loop.
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  int inhibited = 0;
  if (sd_bus_message_new_method_call(bus_, &call, kSessionManager, "/org/gnome/SessionManager", kSessionManager,
                                     "IsInhibited") >= 0 &&
      sd_bus_message_append(call, "u", kInhibitIdle) >= 0 && sd_bus_call(bus_, call, 2'000'000, nullptr, &reply) >= 0)
    sd_bus_message_read(reply, "b", &inhibited);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return inhibited != 0;
}

int MutterIdle::fd() const { return sd_bus_get_fd(bus_); }

short MutterIdle::events() const {
  const int events = sd_bus_get_events(bus_);
  return static_cast<short>(events < 0 ? POLLIN : events);
}

// sd-bus gives an absolute monotonic time in microseconds, while the loop wants milliseconds from
// now.
int MutterIdle::timeout() const {
  std::uint64_t until = 0;
  if (sd_bus_get_timeout(bus_, &until) < 0 || until == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_usec = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
                                 static_cast<std::uint64_t>(now.tv_nsec) / 1000;
  // Guards the unsigned subtraction below, which would wrap for a time already past.
  if (until <= now_usec) return 0;
  // Rounded up, so 1500 microseconds become 2 ms; rounding down would wake the loop before
  // anything is due.
  const std::uint64_t milliseconds = (until - now_usec + 999) / 1000;
  // The cap of one day keeps the value within an int; after an early wake the loop simply asks
  // again.
  return milliseconds > 86'400'000 ? 86'400'000 : static_cast<int>(milliseconds);
}

// Handles everything the bus has for us; the bus itself going away, or the
// monitor leaving it, is lost.
bool MutterIdle::Process(std::string& lost) {
  int result = 0;
  // One call handles at most one message, so it repeats until nothing is left.
  while ((result = sd_bus_process(bus_, nullptr)) > 0) {
  }
  if (result < 0) {
    lost = "the session bus went away";
    return false;
  }
  if (!lost_.empty()) {
    lost = lost_;
    return false;
  }
  return true;
}

// Blocking calls can read signals off the socket into the bus's queue, where polling the
// descriptor no longer shows them.
bool MutterIdle::BeforeSleep(std::string& lost) { return Process(lost); }

bool MutterIdle::Run(short, std::string& lost) { return Process(lost); }

}  // namespace tamaro::linux_idle
