// What Qt says on standard error, as Tamaro's programs pass it on.
#pragma once

#include <QtGlobal>

namespace tamaro::qt {

// Passes Qt's messages to standard error as "PROGRAM: message", without
// debug output and without Qt's notice that XDG_RUNTIME_DIR is unset (given
// whenever a program starts Qt's GUI there: Qt looks for a sandbox's marker
// file in the runtime folder; Tamaro's programs keep no file in that folder,
// so the notice says nothing about them); a fatal one ends the program with
// status 1, not an abort. `program` must outlive every message.
void InstallMessageHandler(const char* program);

}  // namespace tamaro::qt
