// The exit hint under the input rules: whether it is up, on which saver
// window and until when, and the mouse moves counted toward it; and its
// picture, painted here for every front-end.
#pragma once

#include "shell/exit_hint.h"
#include "shell/front_end.h"

namespace tamaro {

// The hint's picture at `at`'s size: its colour, and its label centred in
// the hint's font drawn through `text`, at a logical DPI and device pixel
// ratio.
HintPicture PaintHint(const TextHook& text, const Rect& at, double dpi, double dpr);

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
