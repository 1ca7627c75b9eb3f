// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus),
// for idle start where the compositor offers no idle protocol: one idle
// watch for the idle time, and a user-active watch after each time it
// fires. Before the saver starts, GNOME's session manager is asked whether
// something inhibits idle (a video playing).
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/idle_start.h"

namespace tamaro::linux_idle {

class MutterIdle : public QObject {
  Q_OBJECT

 public:
  // Tells `rules` when the session is idle and active again. Null, with
  // `why`, where there is no session bus or no idle monitor on it. The monitor leaving the bus later, or the bus going away, ends the
  // program with one line and status 1.
  static std::unique_ptr<MutterIdle> Open(std::uint32_t seconds, IdleStart& rules, std::string& why);

 private slots:
  void OnWatchFired(uint id);

 private:
  explicit MutterIdle(IdleStart& rules) : rules_(rules) {}
  bool IdleInhibited();
  [[noreturn]] static void Lost(const char* what);

  uint idle_watch_ = 0;
  uint active_watch_ = 0;
  IdleStart& rules_;
};

}  // namespace tamaro::linux_idle
