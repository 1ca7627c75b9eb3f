/*
 * Runs idle start on Qt's event loop. It opens the first source of idle notices that works and
 * joins it to the rules, which start the saver through a callback and hear of its end from the
 * process's finished signal. The signal handlers come first, so the program can be ended at any
 * point after that.
 */
#include "platform/linux/idle_mode.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <sys/prctl.h>

#include "platform/linux/mutter_idle.h"
#include "platform/linux/x11_idle.h"
#include "platform/wayland/idle_notice.h"
#include "shell/idle_start.h"

namespace tamaro::linux_idle {
namespace {

// The saver: this program with "/s", its output the mode's own. It ends
// with the mode, however the mode ends.
void MakeSaver(QProcess& process) {
  process.setProgram(QCoreApplication::applicationFilePath());
  process.setArguments({QStringLiteral("/s")});
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  // Runs in the child between fork and exec; the setting survives the exec.
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool StartSaver(QProcess& process) {
  process.start();
  // Holds up the event loop until the saver has started, for five seconds at most.
  if (process.waitForStarted(5000)) return true;
  std::cerr << kIdleSpeaker << "cannot start the saver: " << process.errorString().toStdString() << "\n";
  return false;
}

}  // namespace

int RunIdleMode(char* program, std::uint32_t seconds, bool wayland) {
  // Ended by the session (a systemd stop, a logout): at once, status 0; the
  // saver, if it runs, ends with it.
  std::signal(SIGTERM, [](int) { std::_Exit(0); });
  // _Exit runs no destructors, so the saver is ended by the parent-death signal set in
  // MakeSaver().
  std::signal(SIGINT, [](int) { std::_Exit(0); });
  // QCoreApplication keeps references to both, so they must outlive `app`.
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  QCoreApplication app(qt_argc, qt_argv);

  QProcess saver;
  MakeSaver(saver);
  IdleStart rules([&saver] { return StartSaver(saver); });
  QObject::connect(&saver, &QProcess::finished, [&rules](int code, QProcess::ExitStatus how) {
    // A crash has no exit code of its own and is told as -1.
    rules.SaverEnded(how == QProcess::NormalExit ? code : -1);
  });

  std::unique_ptr<wayland::IdleNotice> notice;
  std::unique_ptr<MutterIdle> mutter;
  std::unique_ptr<X11Idle> x11;
  std::string why_wayland, why_mutter, why_x11;
  if (wayland) {
    bool no_display = false;
    notice = wayland::IdleNotice::Open(seconds, rules, no_display, why_wayland);
    // A display that does not answer ends the program. One that only lacks the protocols leaves
    // `notice` null, and GNOME's monitor is tried next.
    if (no_display) {
      std::cerr << kIdleSpeaker << why_wayland << "\n";
      return 1;
    }
  }
  if (!notice) mutter = MutterIdle::Open(seconds, rules, why_mutter);
  // Not tried on Wayland, where an X server is only a compatibility layer beside the session.
  if (!notice && !mutter && !wayland) x11 = X11Idle::Open(seconds, rules, why_x11);
  if (!notice && !mutter && !x11) {
    std::cerr << kIdleSpeaker << "nothing here tells when the session is idle: "
              << (wayland ? why_wayland : why_x11) << "; " << why_mutter << "\n";
    return 1;
  }
  rules.Watching(notice ? notice->source() : mutter ? IdleSource::MutterMonitor : IdleSource::ScreenSaverExtension,
                 seconds);
  return app.exec();
}

}  // namespace tamaro::linux_idle
