// tamaro: the screen saver on Linux. The command line says what the run is
// for; a second copy on the same display ends at once. It runs on the
// Wayland front-end (platform/wayland) or Qt's (platform/qt).
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/qt/dialog_window.h"
#include "platform/qt/hack_window.h"
#include "platform/qt/qt_messages.h"
#include "platform/qt/qt_loop.h"
#include "platform/qt/qt_saver.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "platform/linux/display_env.h"
#include "platform/linux/event_file.h"
#include "platform/linux/event_loop.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/password_check.h"
#include "platform/linux/secret_memory.h"
#include "platform/wayland/wayland_saver.h"
#include "shell/command_line.h"
#include "shell/lock_prompt.h"
#include "engine/test_request.h"
#include "shell/saver_log.h"

namespace {

using tamaro::linux_env::Env;

// On Wayland Qt draws the saver's text only, on its offscreen platform; the
// settings dialog is a Qt window, on Qt's Wayland platform unless the user
// names another. `why` says what is missing where that cannot be.
bool ChooseQtPlatform(bool dialog, std::string& why) {
  if (!dialog) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
  }
  if (!Env("QT_QPA_PLATFORM").empty()) return true;
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
  if (!QFileInfo::exists(plugin)) {
    why = "the settings dialog on Wayland needs Qt's Wayland platform plugin (" + plugin.toStdString() +
          "), which is not installed: install the package qt6-wayland";
    return false;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  return true;
}

// Idle start's waiting program: beside this one in a build, in
// libexec/tamaro once installed. Empty where it is in neither.
std::string IdleProgram(std::string& self) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  self.assign(path, static_cast<std::size_t>(length));
  const std::string dir = self.substr(0, self.rfind('/'));
  for (const std::string& candidate : {dir + "/tamaro-idle", dir + "/../libexec/tamaro/tamaro-idle"})
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return {};
}

// Waiting for idle needs no toolkit: this program becomes the waiting one,
// which starts this one with "/s" (or "--lock") whenever the session is idle.
int WaitForIdle(std::uint32_t seconds, bool lock) {
  std::string self;
  const std::string program = IdleProgram(self);
  if (program.empty()) {
    std::cerr << tamaro::kIdleSpeaker << "the waiting program tamaro-idle is not installed beside " << self << "\n";
    return 1;
  }
  const std::string time = std::to_string(seconds);
  char* const args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(time.c_str()), self.data(),
                        lock ? const_cast<char*>("--lock") : nullptr, nullptr};
  execv(program.c_str(), args);
  std::cerr << tamaro::kIdleSpeaker << "cannot run " << program << ": " << std::strerror(errno) << "\n";
  return 1;
}

// A daemon's hack: draws into `window` (0: the root window) until the
// daemon ends it with SIGTERM or SIGINT, at once and with status 0.
int RunHack(char* program, std::uint64_t window) {
  std::signal(SIGTERM, [](int) { std::_Exit(0); });
  std::signal(SIGINT, [](int) { std::_Exit(0); });
  qputenv("QT_QPA_PLATFORM", "xcb");  // another program's window: X11 only
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || window > 0xFFFFFFFFu) {
    std::cerr << "tamaro: there is no window " << window << " on this display\n";
    return 1;
  }
  tamaro::linux_env::event_file::OpenFromEnvironment();
  tamaro::qt::HackWindow hack(x11->connection(), static_cast<std::uint32_t>(window));
  if (!hack.ok()) {
    std::cerr << "tamaro: " << hack.error() << "\n";
    return 1;
  }
  hack.Start();
  const int status = app.exec();
  tamaro::linux_env::event_file::Close();
  return status;
}

// The saver on the front-end for the display: on a Wayland desktop the
// Wayland front-end (layer surfaces, or fullscreen toplevels where the
// compositor has no layer shell), on the program's own loop, or on Qt's
// where the settings dialog runs beside it; elsewhere Qt's windows (on X11
// presenting from shared memory). `why` says why none could run.
struct Saver {
  std::unique_ptr<tamaro::linux_env::PollLoop> poll_loop;
  std::unique_ptr<tamaro::qt::QtLoop> qt_loop;
  std::unique_ptr<tamaro::wayland::WaylandSaver> wayland;
  std::unique_ptr<tamaro::qt::QtSaver> qt;
  std::string why;

  Saver(bool on_wayland, bool beside_dialog, const std::function<std::string()>& test_request,
        const tamaro::wayland::LockMode* lock) {
    if (on_wayland) {
      tamaro::linux_env::EventLoop* loop = nullptr;
      if (beside_dialog)
        loop = (qt_loop = std::make_unique<tamaro::qt::QtLoop>()).get();
      else
        loop = (poll_loop = std::make_unique<tamaro::linux_env::PollLoop>()).get();
      wayland = tamaro::wayland::WaylandSaver::Open(
          *loop,
          {[] { return tamaro::qt::MakeTextHook(tamaro::qt::SaverFont()); },
           [] { return tamaro::qt::MakeTextHook(tamaro::qt::HintFont()); }},
          test_request, why, lock);
      return;
    }
    qt = std::make_unique<tamaro::qt::QtSaver>(test_request);
  }
  bool ok() const { return wayland || qt; }
  void Show() {
    if (wayland)
      wayland->Show();
    else
      qt->Show();
  }
  // Runs the program's loop until the saver ends; a lost connection ends it
  // with one line and status 1.
  int Run(QApplication& app) {
    std::string lost;
    int status = 0;
    if (poll_loop) {
      status = poll_loop->Run(lost);
    } else {
      status = app.exec();
      if (qt_loop) lost = qt_loop->lost();
    }
    if (lost.empty() && wayland && !wayland->failure().empty()) lost = wayland->failure();
    if (!lost.empty()) tamaro::linux_env::ErrorLine("tamaro: " + lost);
    return status;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string line = tamaro::CommandLineText(std::vector<std::string>(argv + 1, argv + argc));
  const tamaro::StartAction action = tamaro::Dispatch(line, !Env("XSCREENSAVER_WINDOW").empty());
  if (action == tamaro::StartAction::EndAtOnce) return 0;  // a preview request: no window
  if (action == tamaro::StartAction::ShowHelp) {
    std::cout << tamaro::kUsage;
    return 0;
  }
  if (action == tamaro::StartAction::ShowVersion) {
    std::cout << "tamaro " << tamaro::kVersion << "\n";
    return 0;
  }
  if (action == tamaro::StartAction::Unknown) {
    std::cerr << "tamaro: unknown command line \"" << tamaro::Shortened(line) << "\"\n" << tamaro::kUsage;
    return 2;
  }
  if (action == tamaro::StartAction::WaitForIdle) {
    const std::string_view time = tamaro::IdleArgument(line);
    const auto seconds = tamaro::IdleTimeSetting(time);
    if (!seconds) {
      std::cerr << "tamaro: \"" << tamaro::Shortened(time)
                << "\" is not an idle time: give seconds, or minutes or hours with m or h (600, 10m, 1h), "
                   "from 1 s to 24 h\n";
      return 2;
    }
    return WaitForIdle(*seconds, tamaro::IdleLocks(line));
  }
  std::string why;
  const auto on_wayland = tamaro::linux_env::OnWayland(action == tamaro::StartAction::DrawInto, why);
  if (!on_wayland) {
    std::cerr << "tamaro: " << why << "\n";
    return 1;
  }
  const bool wayland = *on_wayland;
  const bool lock = action == tamaro::StartAction::Lock;
  if (lock && !wayland) {
    std::cerr << "tamaro: --lock locks a Wayland session through the compositor's session lock "
                 "(ext-session-lock-v1); on X11 a screen-saver daemon locks the session\n";
    return 1;
  }
  // Plugins come from the system's Qt only, never from beside the program.
  QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
  // A fatal message from Qt (a platform that cannot start) ends the program
  // with one line and status 1 rather than an abort and a core dump.
  tamaro::qt::InstallMessageHandler("tamaro");
  // Qt's own event dispatcher: it wakes less often than GLib's for a loop
  // whose one timer is set anew at every wake.
  qputenv("QT_NO_GLIB", "1");
  // Qt's accessibility bridge asks the session bus at start. Where no bus is
  // named there is none a desktop (or a screen reader) is on, and the bus
  // library would start one of its own for the X display and wait for it:
  // the saver asks none into being.
  if (!tamaro::linux_env::SessionBusNamed()) qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");

  // A daemon's hack: no hint, no cursor, no one-copy check (one process
  // per monitor).
  if (action == tamaro::StartAction::DrawInto) {
    const auto window = tamaro::HackTarget(line, Env("XSCREENSAVER_WINDOW"));
    if (!window) {
      std::cerr << "tamaro: \"" << tamaro::Shortened(line) << "\" names no window (XSCREENSAVER_WINDOW=\""
                << tamaro::Shortened(Env("XSCREENSAVER_WINDOW")) << "\")\n";
      return 2;
    }
    return RunHack(argv[0], *window);
  }

  // A second copy on the same display ends at once (so does a second idle
  // watch, in the waiting program). The lines above
  // that show no window are decided first, so they need no display. A lock
  // that cannot be taken for another reason does not stop the saver.
  tamaro::linux_env::event_file::OpenFromEnvironment();
  // The lock: a copy of its own beside a running saver; a second lock ends
  // at once, the session being locked already. Its memory stays out of core
  // files and other users' reach; the password's, out of swap too.
  std::unique_ptr<tamaro::linux_env::SecretMemory> secret;
  std::unique_ptr<tamaro::linux_env::PasswordCheck> check;
  if (lock) {
    if (!tamaro::linux_env::KeepOutOfCoreFiles(why)) {
      std::cerr << "tamaro: " << why << "\n";
      return 1;
    }
  }
  const std::string display_key = (lock ? "lock " : "") + tamaro::linux_env::DisplayKey(wayland);
  tamaro::linux_env::InstanceLock instance(Env("XDG_RUNTIME_DIR"), display_key);
  if (lock && instance.result() == tamaro::linux_env::InstanceLock::Result::HeldByAnother) {
    std::cerr << "tamaro: the session is locked already (by another tamaro --lock)\n";
    return 0;
  }
  if (!instance.GoesOn()) return 0;
  if (lock) {
    secret = std::make_unique<tamaro::linux_env::SecretMemory>(tamaro::lock_prompt::kMemoryBytes);
    check = std::make_unique<tamaro::linux_env::PasswordCheck>();
    for (const std::string& problem : {secret->why(), check->why()}) {
      if (problem.empty()) continue;
      std::cerr << "tamaro: cannot lock the session: " << problem << "\n";
      return 1;
    }
  }
  if (wayland && !ChooseQtPlatform(action == tamaro::StartAction::ShowConfig, why)) {
    std::cerr << "tamaro: " << why << "\n";
    return 1;
  }
  // Every mouse-move event counts towards the hint: none may be merged.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  app.setApplicationName(QStringLiteral("tamaro"));
  app.setQuitOnLastWindowClosed(false);

  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::cerr << "tamaro: the display has no screen\n";
    return 1;
  }
  app.setWindowIcon(tamaro::qt::ProgramIcon());
  const double dpi = screen->logicalDotsPerInch(), dpr = screen->devicePixelRatio();
  // A saver window on every monitor, following the screens as they change.
  // ShowConfig: the saver's sequencer reads the test request from the
  // dialog's frame.
  std::unique_ptr<tamaro::qt::DialogWindow> dialog;
  const tamaro::wayland::LockMode lock_mode{secret ? secret->span() : std::span<char>(), check.get()};
  Saver saver(
      wayland, action == tamaro::StartAction::ShowConfig,
      [&dialog] { return dialog ? dialog->TestRequest() : std::string(tamaro::kNoTestRequest); },
      lock ? &lock_mode : nullptr);
  if (!saver.ok()) {
    std::cerr << (lock ? "tamaro: cannot lock the session: " : "tamaro: cannot show the saver on this Wayland display: ")
              << saver.why << "\n";
    return 1;
  }

  if (action == tamaro::StartAction::RunSaver || lock) {
    saver.Show();
  } else {
    // ShowConfig: the saver window stays loaded and hidden; a test button
    // shows it. The cursor is the system's: nothing has hidden it yet.
    dialog = std::make_unique<tamaro::qt::DialogWindow>(dpi, dpr, [&saver] { saver.Show(); });
    dialog->ShowCentred();
  }
  const int status = saver.Run(app);
  tamaro::linux_env::event_file::Close();
  return status;
}
