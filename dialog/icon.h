// The program's icon: one shaded ball of rings on black, drawn by the same
// surface as the saver, so every front-end can make its icon from it.
#pragma once

#include "surface/surface.h"

namespace tamaro::dialog {

// Draws the ball into a square surface in points at one pixel a point.
// Black pixels are the icon's background.
void DrawIcon(Surface& surface);

}  // namespace tamaro::dialog
