/*
 * Works out from environment variables and trial connections which display a program can use.
 * OnWayland() first asks whether any display is named, then tries Wayland, then checks the one Qt
 * would open. Trial connections are closed at once, so the answer holds for that moment only.
 */
#include "platform/linux/display_env.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

namespace tamaro::linux_env {

// In one write: the waiting program and the saver it runs share stderr, and
// a line written in pieces can be cut by the other's.
void ErrorLine(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

namespace {

bool HaveDisplay() {
  return !Env("QT_QPA_PLATFORM").empty() || !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

bool WaylandAnswers() {
  if (Env("WAYLAND_DISPLAY").empty()) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  wl_display_disconnect(display);
  return true;
}

bool DisplayAnswers(bool x11_only, std::string& why) {
  const std::string platform = Env("QT_QPA_PLATFORM");
  // OnWayland() has already failed to reach Wayland by now, so it is not tried again. The X
  // display gets its turn only if no platform is set and DISPLAY is named.
  if (!x11_only && !Env("WAYLAND_DISPLAY").empty() && (platform.empty() || platform.rfind("wayland", 0) == 0)) {
    why = "cannot open the Wayland display \"" + Env("WAYLAND_DISPLAY") + "\"";
    if (!platform.empty() || Env("DISPLAY").empty()) return false;
  }
  if (!x11_only && !platform.empty() && platform.rfind("xcb", 0) != 0) return true;  // offscreen and the like
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const int error = xcb_connection_has_error(connection);
  // Needed after a failure too: xcb_connect() gives an object to release either way.
  xcb_disconnect(connection);
  if (error == 0) return true;
  why = "cannot open the display \"" + Env("DISPLAY") + "\"";
  return false;
}

}  // namespace

bool SessionBusNamed() {
  if (!Env("DBUS_SESSION_BUS_ADDRESS").empty()) return true;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  struct stat info {};
  return !runtime.empty() && stat((runtime + "/bus").c_str(), &info) == 0;
}

std::optional<bool> OnWayland(bool x11_only, std::string& why) {
  if (!HaveDisplay()) {
    why = "no display to run on (DISPLAY is not set)";
    return std::nullopt;
  }
  if (!x11_only && WaylandAnswers()) return true;
  // `why` can hold the Wayland failure even when the X display then answers, so it counts only
  // with an empty result.
  if (!DisplayAnswers(x11_only, why)) return std::nullopt;
  return false;
}

std::string DisplayKey(bool on_wayland) {
  if (!on_wayland) return Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  // WAYLAND_DISPLAY must not be empty, as front() needs a character. "wayland-0" in /run/user/1000
  // gives "wayland:/run/user/1000/wayland-0".
  return wayland.front() == '/' ? "wayland:" + wayland : "wayland:" + Env("XDG_RUNTIME_DIR") + "/" + wayland;
}

}  // namespace tamaro::linux_env
