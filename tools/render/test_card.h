// The renderer's test card: every primitive of the rasterizer in both pens,
// shapes clipped at the edges, and a line of Japanese text in the saver
// window's font, for a look at the drawing without a pattern.
#pragma once

#include "surface/surface.h"

namespace tamaro::render {

void DrawTestCard(Surface& s);

}  // namespace tamaro::render
