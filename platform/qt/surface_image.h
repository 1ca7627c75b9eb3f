// The drawing surface seen through Qt: its picture as a QImage, painted onto
// a widget, and the program's icon drawn by it.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "surface/surface.h"

namespace tamaro::qt {

// The surface's pixels as an image, shared, not copied: valid while the
// surface lives and keeps its size.
QImage SurfaceImage(const Surface& surface);

// A rectangle of device pixels as the logical pixels that cover it.
QRect LogicalRect(const Rect& device, double dpr);

// Paints the logical area of a widget from its surface.
void PaintSurface(QPainter& painter, const Surface& surface, const QRect& area, double dpr);

// The program's icon at `size` pixels, with black as its transparent
// background; and the icon at every size a desktop asks for.
QImage IconImage(int size);
QIcon ProgramIcon();

}  // namespace tamaro::qt
