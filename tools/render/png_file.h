// Pictures as PNG files: encoded in memory first, so that the file sees one
// plain write whose error tells its cause.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string>

#include "surface/surface.h"

namespace tamaro::render {

// Empty when the image cannot be encoded.
QByteArray EncodePng(const QImage& image);
// Writes a whole file, or says on stderr why it could not.
bool WriteFile(const std::string& path, const QByteArray& bytes);
bool SavePng(const Surface& surface, const std::string& path);

}  // namespace tamaro::render
