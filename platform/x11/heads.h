// The heads an X display shows, as Xinerama tells them: a nested or older
// server may show more of them than its RandR monitors say.
#pragma once

#include <vector>

#include "surface/surface.h"

struct xcb_connection_t;

namespace tamaro::x11 {

// Every Xinerama head, in root-window pixels; none where the display has no
// Xinerama. One round trip.
std::vector<Rect> XineramaHeads(xcb_connection_t* connection);

}  // namespace tamaro::x11
