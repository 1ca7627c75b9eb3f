#include "platform/qt/qt_messages.h"

#include <cstdlib>
#include <iostream>

#include <QString>

namespace tamaro::qt {
namespace {

const char* program_name = "tamaro";

bool IsRuntimeFolderNotice(QtMsgType type, const QString& message) {
  return type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void OnMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || IsRuntimeFolderNotice(type, message)) return;
  std::cerr << program_name << ": " << message.toStdString() << "\n";
  if (type == QtFatalMsg) std::_Exit(1);
}

}  // namespace

void InstallMessageHandler(const char* program) {
  program_name = program;
  qInstallMessageHandler(OnMessage);
}

}  // namespace tamaro::qt
