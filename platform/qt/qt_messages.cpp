#include "platform/qt/qt_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QString>

namespace tamaro::qt {
namespace {

const char* program_name = "tamaro";

bool IsRuntimeFolderNotice(QtMsgType type, const QString& message) {
  return type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

// Qt 6.8 says so when the session's locale is not UTF-8 (a daemon or a
// service started without LANG) and carries on in C.UTF-8, which is all the
// saver needs: its texts are its own.
bool IsLocaleNotice(QtMsgType type, const QString& message) {
  return type == QtWarningMsg && message.startsWith(QLatin1String("Detected locale \"")) &&
         message.contains(QLatin1String("which is not UTF-8"));
}

void OnMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || IsRuntimeFolderNotice(type, message) || IsLocaleNotice(type, message)) return;
  // One write: idle start's waiting program writes to the same stderr.
  const std::string line = std::string(program_name) + ": " + message.toStdString() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (type == QtFatalMsg) std::_Exit(1);
}

}  // namespace

void InstallMessageHandler(const char* program) {
  program_name = program;
  qInstallMessageHandler(OnMessage);
}

}  // namespace tamaro::qt
