// tamaro: the screen saver on Linux. The command line says what the run is
// for; a second copy on the same display ends at once.
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/qt/dialog_window.h"
#include "platform/qt/event_log.h"
#include "platform/qt/saver_window.h"
#include "platform/qt/surface_image.h"
#include "shell/command_line.h"

namespace {

// The previous-instance test: one name per user and display, in the
// abstract socket namespace, so nothing is left on disk by a crash.
QString InstanceName() {
  QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
  return QStringLiteral("tamaro-%1-%2").arg(getuid()).arg(display);
}

bool AnotherCopyRuns(QLocalServer& server) {
  QLocalSocket probe;
  probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  probe.connectToServer(InstanceName());
  if (probe.waitForConnected(200)) return true;
  server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  // Two copies started together: only one can take the name.
  return !server.listen(InstanceName());
}

bool HaveDisplay() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
  return !qEnvironmentVariable("DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string line = tamaro::CommandLineText(std::vector<std::string>(argv + 1, argv + argc));
  const tamaro::StartAction action = tamaro::Dispatch(line);
  if (action == tamaro::StartAction::EndAtOnce) return 0;  // a preview request: no window
  if (action == tamaro::StartAction::Unknown) {
    std::cerr << "tamaro: unknown command line \"" << line << "\"\n" << tamaro::kUsage;
    return 2;
  }
  if (!HaveDisplay()) {
    std::cerr << "tamaro: no display to run on (DISPLAY is not set)\n";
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

  // A second copy ends at once. The lines above that show no window are
  // decided first, so they need no display.
  QLocalServer instance;
  if (AnotherCopyRuns(instance)) return 0;

  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::cerr << "tamaro: the display has no screen\n";
    return 1;
  }
  tamaro::qt::EventLog::OpenFromEnvironment();
  app.setWindowIcon(tamaro::qt::ProgramIcon());
  const double dpi = screen->logicalDotsPerInch(), dpr = screen->devicePixelRatio();
  tamaro::qt::SaverWindow saver(screen->geometry(), dpi, dpr);
  std::unique_ptr<tamaro::qt::DialogWindow> dialog;

  if (action == tamaro::StartAction::RunSaver) {
    saver.showFullScreen();
  } else {
    // ShowConfig: the saver window stays loaded and hidden; a test button
    // shows it, and its sequencer reads the request from the dialog's frame.
    // The cursor is the system's: nothing has hidden it yet.
    dialog = std::make_unique<tamaro::qt::DialogWindow>(dpi, dpr, [&saver] { saver.showFullScreen(); });
    saver.test_request = [&dialog] { return dialog->TestRequest(); };
    dialog->ShowCentred();
  }
  const int status = app.exec();
  tamaro::qt::EventLog::Close();
  return status;
}
