// The saver's ways out, in one unit: the hint's design, the input rules of
// the saver window and of the exit hint, the hint's state under those rules
// (whether it is up, on which saver window and until when, and the mouse
// moves counted toward it), and its picture, painted here for every
// front-end.
#pragma once

#include <cmath>
#include <string_view>

#include "shell/front_end.h"
#include "surface/numbers.h"
#include "surface/surface.h"

namespace tamaro {

// The hint window as designed: caption, size and colour, and its one label.
namespace hint {
inline constexpr std::string_view kCaption = "Tamaro";
inline constexpr int kWidthTwips = 4515, kHeightTwips = 510;
inline constexpr Colour kBackColour = 0x000080;  // dark blue
inline constexpr std::string_view kText = "[ESC]キーで終了";
inline constexpr Colour kTextColour = 0xFFFF00;  // yellow
inline constexpr double kTextPoints = 11.25;     // bold, centred, in the saver's font family
inline constexpr int kLabelX = 0, kLabelY = 120, kLabelWidth = 4455, kLabelHeight = 255;  // twips
inline constexpr int kTimerMilliseconds = 5000;
inline constexpr int kMoveLimit = 10;  // the 11th mouse move brings the hint
}  // namespace hint

// What a key does in the hint window: it looks only at the character the
// key produces (0 for none).
enum class HintKeyAnswer { Nothing, Close, EndProgram };
constexpr HintKeyAnswer HintKeyAction(char32_t character) {
  if (character == 0) return HintKeyAnswer::Nothing;  // arrows, function keys, Shift
  if (character == 27) return HintKeyAnswer::EndProgram;
  return HintKeyAnswer::Close;
}

// Form_MouseMove: every move event counts, however short; true when the
// count exceeds the limit and the hint comes up. The count never decays.
inline bool CountMouseMove(float& move_count, float move_limit) {
  move_count += 1;
  return move_count > move_limit;
}

// The hint's place in device pixels: its design size at the display's
// pixels per twip, centred on the saver window of the given pixel size.
inline Rect HintRect(int window_width, int window_height, double pixels_per_twip) {
  const int w = static_cast<int>(std::lround(hint::kWidthTwips * pixels_per_twip));
  const int h = static_cast<int>(std::lround(hint::kHeightTwips * pixels_per_twip));
  const int x = (window_width - w) / 2, y = (window_height - h) / 2;
  return Rect{x, y, x + w, y + h};
}

// Its label's place inside the hint window, in its pixels at a DPI.
inline Rect HintLabelRect(double dpi) {
  return Rect{TwipsToPixels(hint::kLabelX, dpi), TwipsToPixels(hint::kLabelY, dpi),
              TwipsToPixels(hint::kLabelX + hint::kLabelWidth, dpi),
              TwipsToPixels(hint::kLabelY + hint::kLabelHeight, dpi)};
}


// The hint's picture at `at`'s size: its colour, and its label centred in
// the hint's font drawn through `text`, at a logical DPI and device pixel
// ratio. The lock's prompt gives a label of its own.
HintPicture PaintHint(const TextHook& text, const Rect& at, double dpi, double dpr,
                      std::string_view label = hint::kText);

class HintState {
 public:
  static constexpr double kSeconds = hint::kTimerMilliseconds / 1000.0;

  bool up() const { return up_; }
  // The saver window it stands on; -1 while it is down.
  WindowId window() const { return window_; }
  // When its time is up (kNoWake while it is down).
  double deadline() const { return deadline_; }
  float move_count() const { return move_count_; }

  // Up on window `on`: its time runs from `now`, to the millisecond.
  void Open(WindowId on, double now);
  // Its window went: it stands on `on` instead (-1: none is left, and it is
  // down), its time running on.
  void MoveTo(WindowId on);
  // A mouse move on a saver window while it is down: true when this move
  // brings it up. Moves count on every window alike.
  bool CountMove() { return !up_ && CountMouseMove(move_count_, hint::kMoveLimit); }
  // Its time runs afresh from `now` (the lock's prompt, while it is used).
  void Extend(double now);
  // Whether its time is up at `now` (a wake's slack early counts).
  bool TimeUp(double now) const;
  // Down; the moves count from nothing again.
  void Close();

 private:
  bool up_ = false;
  WindowId window_ = -1;
  double deadline_ = kNoWake;
  float move_count_ = 0;
};

}  // namespace tamaro
