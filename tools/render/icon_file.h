// The program's icon as files: a PNG of one size for the desktop's icon
// theme, and a Windows icon file holding every size.
#pragma once

#include <string>

namespace tamaro::render {

// The sizes the icon is drawn at.
inline constexpr int kIconSizes[] = {16, 32, 48, 256};

bool WriteIconPng(const std::string& path, int size);
// A Windows icon file of PNG images at every size.
bool WriteIcon(const std::string& path);

}  // namespace tamaro::render
