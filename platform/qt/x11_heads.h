// The heads an X display shows, as Xinerama tells them: a nested or older
// server may show more of them than its RandR monitors (Qt's screens) say.
#pragma once

#include <vector>

#include "surface/surface.h"

namespace tamaro::qt {

// Every Xinerama head, in root-window pixels; none where the display is not
// X11 or has no Xinerama. One round trip.
std::vector<Rect> XineramaHeads();

}  // namespace tamaro::qt
