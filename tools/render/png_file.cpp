/*
 * Encodes a picture to PNG in memory and hands the bytes to an OutputFile in one write. SavePng
 * goes through EncodePng and then WriteFile, and each of the two steps that can fail puts its own
 * message on stderr.
 */
#include "tools/render/png_file.h"

#include <QBuffer>
#include <iostream>

#include "platform/qt/surface_image.h"
#include "tools/render/output_file.h"

namespace tamaro::render {

QByteArray EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "PNG") ? png : QByteArray();
}

bool SavePng(const Surface& surface, const std::string& path) {
  const QByteArray png = EncodePng(tamaro::qt::SurfaceImage(surface));
  // Checked before WriteFile opens anything, so a failed encoding leaves an existing file
  // untouched.
  if (png.isEmpty()) {
    std::cerr << "tamaro-render: cannot encode the picture for " << path << "\n";
    return false;
  }
  return WriteFile(path, png);
}

bool WriteFile(const std::string& path, const QByteArray& bytes) {
  tamaro::render::OutputFile out(path);
  // A file not committed is removed: nothing stays under its name.
  if (out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && out.Commit()) return true;
  std::cerr << "tamaro-render: " << out.error() << "\n";
  return false;
}

}  // namespace tamaro::render
