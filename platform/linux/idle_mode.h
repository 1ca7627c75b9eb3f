// Idle start: waits for the session to be idle, runs the saver ("tamaro /s",
// this same program) and waits again after it ends, until it is ended
// itself. The idle notices come from the compositor's protocol on Wayland,
// GNOME's idle monitor where the compositor has none (and on GNOME under
// X11), else the X server's idle time.
#pragma once

#include <cstdint>

namespace tamaro::linux_idle {

// The program's status: 1 where no source of idle notices can be had, or
// the one it had goes away.
int RunIdleMode(char* program, std::uint32_t seconds, bool wayland);

}  // namespace tamaro::linux_idle
