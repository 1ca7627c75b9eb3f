// The saver's hold on the X11 keyboard and pointer.
#pragma once

class QWindow;

namespace tamaro::qt {

// Grabs the keyboard and the pointer for WINDOW, or confirms a grab it holds
// already, and gives WINDOW the input focus if another window took it (a
// window manager focuses a window that opens). Input on the program's own
// windows is reported to them as usual; input anywhere else comes to WINDOW.
// False when another client holds a grab, the window is not viewable, or the
// display is not X11. One round trip.
bool HoldInput(QWindow& window);

}  // namespace tamaro::qt
