/*
 * Encodes the icon as PNG at one size, or at each listed size packed behind a Windows icon
 * directory. All images are encoded before the directory is built, as its entries need their byte
 * counts, and an empty encoding stops the write.
 */
#include "tools/render/icon_file.h"

#include <QByteArray>
#include <vector>

#include "platform/qt/surface_image.h"
#include "tools/render/png_file.h"

namespace tamaro::render {

bool WriteIconPng(const std::string& path, int size) {
  const QByteArray png = EncodePng(tamaro::qt::IconImage(size));
  return !png.isEmpty() && WriteFile(path, png);
}

bool WriteIcon(const std::string& path) {
  const auto& sizes = kIconSizes;
  std::vector<QByteArray> images;
  for (int size : sizes) {
    images.push_back(EncodePng(tamaro::qt::IconImage(size)));
    if (images.back().isEmpty()) return false;
  }
  QByteArray file;
  auto u16 = [&file](int v) { file.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&u16](qsizetype v) { u16(int(v & 0xFFFF)), u16(int((v >> 16) & 0xFFFF)); };
  u16(0), u16(1), u16(int(images.size()));  // reserved, type icon, count
  // Image data starts after the 6-byte header and one 16-byte entry per image: four images give
  // 70, and the second starts at 70 plus the first one's length.
  qsizetype offset = 6 + 16 * qsizetype(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = sizes[i] >= 256 ? 0 : sizes[i];  // 0 stands for 256
    file.append(char(size)).append(char(size)).append(char(0)).append(char(0));
    u16(1), u16(32), u32(images[i].size()), u32(offset);  // planes, bits, bytes, where
    offset += images[i].size();
  }
  for (const QByteArray& png : images) file.append(png);
  return WriteFile(path, file);
}

}  // namespace tamaro::render
