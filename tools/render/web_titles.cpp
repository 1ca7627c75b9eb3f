// tamaro-web-titles: writes the table of pattern titles that the web page
// draws with (platform/web/titles_data.inc), drawn by the saver's own text
// code in its title colour on black.
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/qt_text.h"
#include "shell/exit_hint.h"
#include "shell/saver_window_design.h"
#include "shell/sequencer.h"
#include "surface/surface.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qt(argc, argv);
  // Every title in the saver's font; the hint's label in the hint's.
  struct Text {
    std::string_view text;
    tamaro::TextHook hook;
  };
  std::vector<Text> texts;
  for (const tamaro::Block& block : tamaro::Chain())
    texts.push_back({block.title, tamaro::qt::MakeTextHook(tamaro::qt::SaverFont())});
  texts.push_back({tamaro::hint::kText, tamaro::qt::MakeTextHook(tamaro::qt::HintFont())});
  std::cout << "// Written by tamaro-web-titles; do not edit.\n"
               "constexpr BakedText kBakedTitles[] = {\n";
  for (int dpi : {96, 192}) {
    for (const Text& text : texts) {
      const tamaro::TextHook& hook = text.hook;
      constexpr int kWidth = 1200, kHeight = 80;
      tamaro::Surface s(kWidth, kHeight, tamaro::ScaleUnit::Points, dpi);
      s.back_colour = tamaro::form1::kBackColour;
      s.Cls();
      const tamaro::TextResult r = hook(tamaro::TextRequest{s.pixels(), kWidth, kHeight, 0, 0, text.text,
                                                            tamaro::form1::kForeColour, dpi / 72.0});
      int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const std::uint32_t p = s.PixelAt(x, y);
          if (p == 0) continue;
          const std::uint32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
          if (red != 0 || green != blue) {
            std::cerr << "tamaro-web-titles: the text is not drawn in shades of its colour\n";
            return 1;
          }
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
      if (x0 >= x1 || x1 >= kWidth || y1 >= kHeight) {
        std::cerr << "tamaro-web-titles: the title does not fit its picture\n";
        return 1;
      }
      std::string coverage;
      int zeros = 0;
      auto flush = [&] {
        for (; zeros > 0; zeros -= std::min(zeros, 255)) coverage += {'\0', char(std::min(zeros, 255))};
      };
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const auto g = static_cast<char>(s.PixelAt(x, y) >> 8 & 0xFF);
          if (g == 0) {
            ++zeros;
            continue;
          }
          flush();
          coverage += g;
        }
      std::cout << "    {\"" << text.text << "\", " << dpi << ", " << r.line_height << ", " << (r.changed.x1 - r.changed.x0)
                << ", " << x0 << ", " << y0 << ", " << (x1 - x0) << ", " << (y1 - y0) << ",\n     {\"";
      for (std::size_t i = 0; i < coverage.size(); ++i) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(coverage[i]));
        std::cout << octal;
        if (i % 40 == 39 && i + 1 < coverage.size()) std::cout << "\"\n      \"";
      }
      std::cout << "\", " << coverage.size() << "}},\n";
    }
  }
  std::cout << "};\n";
  return 0;
}
