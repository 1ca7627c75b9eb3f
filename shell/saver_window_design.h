// The saver window Form1 as designed: caption, colours, the font its titles
// are printed in, and its two labels. Every front-end builds it from here.
#pragma once

#include <array>
#include <string_view>

#include "surface/numbers.h"

namespace tamaro::form1 {

inline constexpr std::string_view kCaption = "Form1";
inline constexpr Colour kBackColour = 0x000000;  // black
inline constexpr Colour kForeColour = 0x00FFFF;  // cyan: the pattern titles

// The family of every font the saver's windows ask for (Japanese character
// set), and the saver window's own font, in which titles are printed.
inline constexpr std::string_view kFontFamily = "ＭＳ Ｐゴシック";
inline constexpr double kFontPoints = 9.75;
inline constexpr bool kFontItalic = true;

// Label1(0) and Label1(1): designed hidden, and never shown.
struct Label {
  std::string_view name;
  int left, top, width, height;  // twips
};
inline constexpr std::array<Label, 2> kLabels{{
    {"Label1(0)", 120, 480, 4455, 180},
    {"Label1(1)", 120, 720, 4455, 180},
}};
inline constexpr std::string_view kLabelCaption = "label1";
inline constexpr Colour kLabelColour = 0xFF00FF;  // magenta, centred, transparent
inline constexpr double kLabelPoints = 9;         // bold

}  // namespace tamaro::form1
