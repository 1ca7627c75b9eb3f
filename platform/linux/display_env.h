// The display a Linux program of Tamaro's runs on, from its environment:
// whether one is named, whether it answers, and the key of the one-copy
// lock. Shared by the saver and the program that waits for idle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamaro::linux_env {

// One line on standard error, through C's stdio: the programs that wait all
// day (idle start's) start no C++ streams.
void ErrorLine(std::string_view line);

// An environment variable's value, empty where unset.
std::string Env(const char* name);

// The display the program runs on: a Wayland display that is named and
// answers (true), where the saver runs on its own Wayland front-end
// whichever platform Qt is set to or could load (an X display beside it is
// a compatibility layer, not the session); else the display Qt will open
// (false), which must answer: Qt tries a named Wayland display first, then
// the X display. A daemon's hack (`x11_only`) draws on X11 only. None, with
// `why` in one line, where no display is named or the one to open does not
// answer: the program ends with status 1, not Qt's abort.
std::optional<bool> OnWayland(bool x11_only, std::string& why);

// A session bus is named: by DBUS_SESSION_BUS_ADDRESS, or as the user's own
// in the runtime directory. Without either there is no bus a desktop is on,
// and the bus library would start one of its own for the X display
// (dbus-launch --autolaunch) and wait for it.
bool SessionBusNamed();

// The display a copy runs on, for the one-copy check: a Wayland display by
// its socket's path (named by its path, or by its name in the runtime
// directory), else the X display.
std::string DisplayKey(bool on_wayland);

}  // namespace tamaro::linux_env
