// The settings dialog Form2 as designed: its window, every control with its
// place in twips, its text and font, and the focus order. Front-ends build
// their widgets from this table.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/test_request.h"

namespace tamaro::dialog {

inline constexpr std::string_view kCaption = "Tamaro";
inline constexpr int kOuterWidthTwips = 4920, kOuterHeightTwips = 5040;
// Departure: the designed outer size leaves no room for the caption and
// border a system adds: the OK button would be cut off at its bottom and the
// text box at its right. The dialog's client area gets that size instead.
inline constexpr int kClientWidthTwips = kOuterWidthTwips, kClientHeightTwips = kOuterHeightTwips;

enum class Kind { Label, Frame, TestButton, CreditLabel, TextBox, OkButton };
enum class Align { Left, Right, Centre };

struct Font {
  double points = 0;  // 0: the dialog's default font
  bool bold = false;
};

struct Control {
  Kind kind;
  std::string_view name;  // its designed name, "Command2(9)"
  int index;              // the pattern a test button starts; -1 for none
  std::string_view text;  // UTF-8
  int left, top, width, height;  // twips, in the client area
  Font font;
  Align align = Align::Left;
};

// The family every given font asks for (Japanese character set).
inline constexpr std::string_view kFontFamily = "ＭＳ Ｐゴシック";
// The default font of buttons, frame and text box: the same family.
inline constexpr Font kDefaultFont{9.0, false};

// Credit and address: the project's own name and year; there is no web
// page for it yet, and the text box says so.
inline constexpr std::string_view kCredit = "Tamaro 2026";
inline constexpr std::string_view kAddressLine = "URL 未定";

inline constexpr std::array kControls{
    Control{Kind::Label, "Label1(0)", -1, "習作スクリーンセーバー　Tamaro", 960, 120, 3495, 615, {11.25, true}},
    Control{Kind::Label, "Label1(1)", -1,
            "レイトレーシングっぽい玉が、ある中心点っぽいところから無限に広がりまくります。", 120, 960, 4695, 615,
            {11.25, false}},
    Control{Kind::Label, "Label1(3)", -1,
            "オプションはありませんが、９種類のアルゴリズムと玉、四角の祭典＋αが見れまくります。", 120, 1680, 4695,
            495, {11.25, false}},
    Control{Kind::Frame, "Frame1", -1, kNoTestRequest, 120, 2280, 4695, 1575, {}},
    Control{Kind::TestButton, "Command2(9)", 9, "男達orWin", 240, 2520, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(8)", 8, "関節orﾋﾟﾗﾐｯﾄﾞ", 240, 2880, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(7)", 7, "うずまき", 240, 3240, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(6)", 6, "のたうち", 1680, 2520, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(5)", 5, "スパイラル", 1680, 2880, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(4)", 4, "ﾌﾞｯﾄﾋﾞor扇子", 1680, 3240, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(3)", 3, "内臓orクロス+", 3120, 2520, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(1)", 1, "じゅず", 3120, 2880, 1455, 375, {}},
    Control{Kind::TestButton, "Command2(0)", 0, "トンネル", 3120, 3240, 1455, 375, {}},
    Control{Kind::CreditLabel, "Label1(2)", -1, kCredit, 2520, 3960, 2175, 255, {9.75, true}, Align::Right},
    Control{Kind::TextBox, "Text1", -1, kAddressLine, 240, 4200, 4695, 375, {}, Align::Right},
    Control{Kind::OkButton, "Command1", -1, "ＯＫ", 1920, 4560, 1095, 375, {}},
};

// Tab order; the first has the focus when the dialog opens. The text box
// takes no part in it.
inline constexpr std::array<std::string_view, 10> kFocusOrder{
    "Command1",    "Command2(9)", "Command2(8)", "Command2(7)", "Command2(6)",
    "Command2(5)", "Command2(4)", "Command2(3)", "Command2(1)", "Command2(0)",
};

const Control* Find(std::string_view name);

// Where a control stands: its place in the table, except that the text box,
// which the table runs past the dialog's right edge, ends with the frame
// and the labels above it so that its right-aligned text shows whole.
struct Place {
  int left, top, width, height;  // twips
};
Place PlaceOf(const Control& control);

// Pixels at a display's logical DPI back to twips (TwipsToPixels is the
// surface's); device pixels at a device pixel ratio, at least one.
float PixelsToTwips(int pixels, double dpi);
int DevicePixels(double twips, double dpi, double dpr);

// A control's place in pixels of the client area at a display's DPI: both
// edges rounded, so that neighbours stay neighbours.
struct PixelRect {
  int x, y, width, height;
};
PixelRect PixelsOf(const Control& control, double dpi);

// The font a control is drawn in: its own, else the dialog's default.
Font FontOf(const Control& control);

}  // namespace tamaro::dialog
