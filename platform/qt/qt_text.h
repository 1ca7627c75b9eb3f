// Text for the drawing surface through Qt: the window's font, mapped to the
// fonts a Linux machine has, drawn onto the surface's picture.
#pragma once

#include <QFont>
#include <QString>
#include <string_view>

#include "surface/surface.h"

namespace tamaro::qt {

struct FontChoice {
  QString family;
  double points = 9.0;
  bool bold = false;
  bool italic = false;
};

// UTF-8 text as a QString.
QString Utf8(std::string_view text);

// The saver window's font, as its design gives it.
FontChoice SaverFont();
// The hint's label: the saver's family, bold.
FontChoice HintFont();

// The family that stands in for a Windows family on this machine; the
// family itself when nothing stands in.
QString ResolveFamily(const QString& family);

// A font sized in device pixels at pixels_per_point.
QFont MakeFont(const FontChoice& choice, double pixels_per_point);

// The surface's Print hook, drawing in the given font.
TextHook MakeTextHook(const FontChoice& choice);

}  // namespace tamaro::qt
