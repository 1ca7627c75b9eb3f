/*
 * Paints the hint's picture into plain memory and keeps the state that says where the hint stands
 * and until when. PaintHint keeps nothing between calls. HintState reads no clock: callers pass
 * the time in, Open and Extend set a deadline from it, and TimeUp only compares, so the caller
 * must still call Close.
 */
#include "shell/exit_hint.h"

#include <algorithm>
#include <vector>

namespace tamaro {

HintPicture PaintHint(const TextHook& text, const Rect& at, double dpi, double dpr, std::string_view label_text) {
  HintPicture picture;
  // At least one pixel each way, so an empty rectangle still gives a picture with memory behind
  // it.
  picture.width = std::max(1, at.x1 - at.x0);
  picture.height = std::max(1, at.y1 - at.y0);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                        0xFF000000u | hint::kBackColour);
  if (!text) return picture;
  // The label's box at the picture's pixels; the text centred in it, as a
  // centred label draws it. Measured on a scratch picture first.
  const double device_dpi = dpi * dpr;
  const Rect label = HintLabelRect(device_dpi);
  const double pixels_per_point = device_dpi / 72.0;
  std::vector<std::uint32_t> scratch(picture.pixels.size());
  // Only the box and line height of this pass are used. At 96 DPI and ratio 1 the label is 297
  // pixels wide, so text 97 wide starts at x = 100.
  const TextResult measured = text(TextRequest{scratch.data(), picture.width, picture.height, 0, 0, label_text,
                                               hint::kTextColour, pixels_per_point});
  const int advance = measured.changed.x1 - measured.changed.x0;
  const int x = label.x0 + (label.x1 - label.x0 - advance) / 2;
  const int y = label.y0 + (label.y1 - label.y0 - measured.line_height) / 2;
  text(TextRequest{picture.pixels.data(), picture.width, picture.height, x, y, label_text, hint::kTextColour,
                   pixels_per_point});
  return picture;
}

void HintState::Open(WindowId on, double now) {
  up_ = true;
  window_ = on;
  deadline_ = now + kSeconds;
}

void HintState::MoveTo(WindowId on) {
  window_ = on;
  if (on >= 0) return;
  up_ = false;  // the moves counted stand: the hint did not close
  deadline_ = kNoWake;
}

void HintState::Extend(double now) {
  if (up_) deadline_ = now + kSeconds;
}

bool HintState::TimeUp(double now) const { return up_ && now + WakeGrid::kSlack >= deadline_; }

void HintState::Close() {
  up_ = false;
  window_ = -1;
  deadline_ = kNoWake;
  move_count_ = 0;
}

}  // namespace tamaro
