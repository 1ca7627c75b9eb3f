// tamaro-idle: idle start's waiting, a program of its own that loads no
// toolkit: it waits for the session to be idle, runs the saver (`tamaro
// /s`) and waits again after it ends, until it is ended itself. `tamaro
// --idle TIME` runs it; the idle notices come from the compositor's
// protocol on Wayland, GNOME's idle monitor where the compositor has none
// (and on GNOME under X11), else the X server's idle time. It sleeps until
// one of them, or the saver's end, has news.
//   tamaro-idle SECONDS SAVER
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/display_env.h"
#include "platform/linux/event_file.h"
#include "platform/linux/instance_lock.h"
#include "platform/idle/mutter_idle.h"
#include "platform/idle/saver_child.h"
#include "platform/idle/wayland_idle.h"
#include "platform/idle/x11_idle.h"
#include "shell/command_line.h"
#include "shell/idle_start.h"

using namespace tamaro;
using namespace tamaro::linux_idle;

int main(int argc, char** argv) {
  // Ended by the session (a systemd stop, a logout): at once, status 0; the
  // saver, if it runs, ends with it.
  std::signal(SIGTERM, [](int) { std::_Exit(0); });
  std::signal(SIGINT, [](int) { std::_Exit(0); });
  // SAVER --lock: the saver locks the session (tamaro --idle TIME --lock).
  const bool lock = argc == 4 && std::string_view(argv[3]) == "--lock";
  const auto seconds = argc == 3 || lock ? IdleTimeSetting(argv[1]) : std::nullopt;
  if (!seconds || argv[2][0] != '/') {
    linux_env::ErrorLine("usage: tamaro-idle SECONDS SAVER [--lock] (run by tamaro --idle TIME [--lock])");
    return 2;
  }
  std::string why;
  const auto on_wayland = linux_env::OnWayland(false, why);
  if (!on_wayland) {
    linux_env::ErrorLine(std::string(kIdleSpeaker) + why);
    return 1;
  }
  const bool wayland = *on_wayland;

  // A second watch on the same display ends at once.
  linux_env::event_file::OpenFromEnvironment();
  linux_env::InstanceLock instance(linux_env::Env("XDG_RUNTIME_DIR"), "idle " + linux_env::DisplayKey(wayland));
  if (!instance.GoesOn()) return 0;

  SaverChild saver(argv[2], lock ? "--lock" : "/s");
  IdleStart rules([&saver] { return saver.Start(); });
  saver.Tell(rules);

  std::unique_ptr<WaylandIdle> notice;
  std::unique_ptr<MutterIdle> mutter;
  std::unique_ptr<X11Idle> x11;
  std::string why_wayland, why_mutter, why_x11;
  if (wayland) {
    bool no_display = false;
    notice = WaylandIdle::Open(*seconds, rules, no_display, why_wayland);
    if (no_display) {
      linux_env::ErrorLine(std::string(kIdleSpeaker) + why_wayland);
      return 1;
    }
  }
  if (!notice) mutter = MutterIdle::Open(*seconds, rules, why_mutter);
  if (!notice && !mutter && !wayland) x11 = X11Idle::Open(*seconds, rules, why_x11);
  if (!notice && !mutter && !x11) {
    linux_env::ErrorLine(std::string(kIdleSpeaker) + "nothing here tells when the session is idle: " +
                         (wayland ? why_wayland : why_x11) + "; " + why_mutter);
    return 1;
  }
  rules.Watching(notice ? notice->source() : mutter ? IdleSource::MutterMonitor : IdleSource::ScreenSaverExtension,
                 *seconds);
  linux_env::LoopSource* source = notice ? static_cast<linux_env::LoopSource*>(notice.get())
                                  : mutter ? static_cast<linux_env::LoopSource*>(mutter.get())
                                           : static_cast<linux_env::LoopSource*>(x11.get());
  // It sleeps until a source has news or its time comes; it ends with
  // status 1 and one line when one's other end goes away.
  linux_env::PollLoop loop;
  loop.Add(*source);
  loop.Add(saver);
  std::string lost;
  const int status = loop.Run(lost);
  if (!lost.empty()) linux_env::ErrorLine(std::string(kIdleSpeaker) + lost);
  linux_env::event_file::Close();
  return status;
}
