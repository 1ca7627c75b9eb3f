/*
 * Lets Qt read a surface's pixels in place, converting between device and logical pixels by the
 * ratio dpr, and builds the icon by drawing it on temporary surfaces.
 */
#include "platform/qt/surface_image.h"

#include <QPixmap>
#include <cmath>

#include "dialog/icon.h"

namespace tamaro::qt {

QImage SurfaceImage(const Surface& surface) {
  return QImage(reinterpret_cast<const uchar*>(surface.pixels()), surface.width(), surface.height(),
                surface.width() * 4, QImage::Format_RGB32);
}

QRect LogicalRect(const Rect& device, double dpr) {
  // Rounds outwards so that no changed pixel is missed: at dpr 1.5, device 10 to 20 becomes
  // logical 6 to 14.
  const int x0 = static_cast<int>(std::floor(device.x0 / dpr)), y0 = static_cast<int>(std::floor(device.y0 / dpr));
  const int x1 = static_cast<int>(std::ceil(device.x1 / dpr)), y1 = static_cast<int>(std::ceil(device.y1 / dpr));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

void PaintSurface(QPainter& painter, const Surface& surface, const QRect& area, double dpr) {
  const QRectF source(area.x() * dpr, area.y() * dpr, area.width() * dpr, area.height() * dpr);
  painter.drawImage(QRectF(area), SurfaceImage(surface), source);
}

QImage IconImage(int size) {
  Surface surface(size, size, ScaleUnit::Points, 72.0);
  dialog::DrawIcon(surface);
  // The conversion gives the image its own opaque pixels, so it can outlive the local surface and
  // be edited below.
  QImage image = SurfaceImage(surface).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x)
      if ((row[x] & 0xFFFFFF) == 0) row[x] = 0;  // black is the background
  }
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 256}) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  return icon;
}

}  // namespace tamaro::qt
