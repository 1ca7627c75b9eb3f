// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus),
// for idle start where the compositor offers no idle protocol: one idle
// watch for the idle time, and a user-active watch after each time it
// fires. Before the saver starts, GNOME's session manager is asked whether
// something inhibits idle (a video playing).
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tamaro::linux_idle {

class MutterIdle : public QObject {
  Q_OBJECT

 public:
  // Null, with `why`, where there is no session bus or no idle monitor on
  // it. The monitor leaving the bus later, or the bus going away, ends the
  // program with one line and status 1.
  static std::unique_ptr<MutterIdle> Open(std::uint32_t seconds, std::function<void()> idle,
                                          std::function<void()> active, std::string& why);

 private slots:
  void OnWatchFired(uint id);

 private:
  MutterIdle() = default;
  bool IdleInhibited();
  [[noreturn]] static void Lost(const char* what);

  uint idle_watch_ = 0;
  uint active_watch_ = 0;
  std::function<void()> idle_;
  std::function<void()> active_;
};

}  // namespace tamaro::linux_idle
