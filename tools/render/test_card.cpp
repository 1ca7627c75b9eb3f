#include "tools/render/test_card.h"

#include <algorithm>

namespace tamaro::render {

void DrawTestCard(Surface& s) {
  const float w = s.ScaleWidth(), h = s.ScaleHeight();
  s.back_colour = RGB(0, 0, 0);
  s.fore_colour = RGB(0, 255, 255);
  s.SetDrawMode(tamaro::kCopyPen);
  s.SetDrawWidth(1);
  s.Cls();
  s.Print("男達の挽歌 and Windows — テストカード");
  s.Print("[ESC]キーで終了");

  // Widths 1 to 6: lines, box outlines, filled boxes and rings.
  for (int i = 0; i < 6; ++i) {
    float x = w * (0.05f + 0.07f * float(i));
    s.SetDrawWidth(i + 1);
    s.Line(x, h * 0.15f, x + w * 0.05f, h * 0.45f, RGB(255, 255, 255));
    s.Box(x, h * 0.5f, x + w * 0.05f, h * 0.58f, RGB(255, 200, 0));
    s.FilledBox(x, h * 0.62f, x + w * 0.05f, h * 0.66f, RGB(0, 200, 255));
    s.FilledBox(x, h * 0.70f, x + w * 0.05f, h * 0.70f, RGB(255, 80, 80));  // zero height: a band
    s.Circle(x + w * 0.025f, h * 0.80f, w * 0.02f, RGB(120, 255, 120));
  }

  // Shaded balls: rings that darken outwards, centres sliding down and right.
  s.SetDrawWidth(4);
  for (int b = 0; b < 3; ++b) {
    float bx = w * (0.50f + 0.12f * float(b)), by = h * 0.30f, size = 40.0f + 15.0f * float(b);
    int red = 405, green = 255 - 60 * b, blue = 120 + 60 * b;
    for (float r = 1; r <= size; r += size / 32) {
      red = std::max(red - 8, 0);
      green = std::max(green - 8, 0);
      blue = std::max(blue - 8, 0);
      s.Circle(bx + r / 4, by + r / 4, r, RGB(red, green, blue));
    }
  }

  // Merge pen: three discs of ring stacks whose overlaps OR to new colours.
  s.SetDrawMode(tamaro::kMergePen);
  s.SetDrawWidth(6);
  const tamaro::Colour rgb[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    float cx = w * 0.70f + (i == 1 ? w * 0.05f : 0.0f) + (i == 2 ? w * 0.025f : 0.0f);
    float cy = h * 0.65f + (i == 2 ? h * 0.08f : 0.0f);
    for (float r = 2; r < w * 0.06f; r += 3) s.Circle(cx, cy, r, rgb[i]);
  }
  s.SetDrawMode(tamaro::kCopyPen);

  // Clipped at every edge, and far beyond the 16-bit range.
  s.SetDrawWidth(4);
  s.Circle(0, 0, h * 0.1f, RGB(255, 0, 255));
  s.Circle(w, h, h * 0.15f, RGB(255, 0, 255));
  s.Circle(w * 0.5f, h * 0.5f, w * 3.0f, RGB(255, 255, 255));  // far outside: nothing shows
  s.Line(-100000.0f, h * 0.95f, 100000.0f, h * 0.90f, RGB(255, 255, 0));
  s.Box(-50.0f, h * 0.88f, w * 0.3f, h + 50.0f, RGB(0, 128, 255));
  s.SetDrawWidth(6);
  s.FilledBox(0, h * 0.98f, w * 20.0f, h * 0.98f, RGB(255, 128, 0));
}

}  // namespace tamaro::render
