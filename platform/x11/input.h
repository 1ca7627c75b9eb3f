// The saver's hold on the X11 keyboard and pointer.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tamaro::x11 {

// Grabs the keyboard and the pointer for `window`, or confirms a grab it
// holds already, and gives `window` the input focus if another window took
// it (a window manager focuses a window that opens). Input on the program's
// own windows is reported to them as usual; input anywhere else comes to
// `window`. False when another client holds a grab or the window is not
// viewable. One round trip.
bool GrabInput(xcb_connection_t* connection, std::uint32_t window);

}  // namespace tamaro::x11
