#include "shell/saver_session.h"

#include "shell/saver_window_design.h"

namespace tamaro {

SaverSession::SaverSession(Surface& surface, SaverFrontEnd& front_end)
    : surface_(surface), front_end_(front_end), rt_(surface, *this), engine_(rt_, ws_) {
  ws_.MoveLimit = hint::kMoveLimit;
  surface_.back_colour = form1::kBackColour;
  surface_.fore_colour = form1::kForeColour;
}

void SaverSession::Start() {
  engine_.Start();
  clock_.Restart(front_end_.Now());
}

void SaverSession::Activated() {
  if (!engine_.running() && !hint_up_) Start();
}

std::int64_t SaverSession::Tick() {
  if (hint_up_ || !engine_.running()) return 0;
  const std::int64_t due = clock_.FramesDue(front_end_.Now());
  for (std::int64_t i = 0; i < due; ++i) engine_.Resume(pacing::kFrameBudget);
  return due;
}

CursorHandle SaverSession::SetCursor(CursorHandle cursor) {
  const CursorHandle previous = cursor_;
  cursor_ = cursor;
  if ((previous == kNoCursor) != (cursor == kNoCursor)) front_end_.ShowCursor(cursor != kNoCursor);
  return previous;
}

void SaverSession::KeyDown() {
  if (hint_up_) return;  // the hint is modal
  SetCursor(ws_.SavedCursor);
  OpenHint();
}

void SaverSession::MouseMove() {
  // A mouse move makes the system set its cursor again.
  if (cursor_ == kNoCursor) SetCursor(kArrow);
  if (hint_up_) return;  // the hint is modal: the saver window counts nothing
  if (CountMouseMove(ws_.MoveCount, ws_.MoveLimit)) OpenHint();
}

void SaverSession::HintKeyPress(char32_t character) {
  if (!hint_up_) return;
  switch (HintKeyAction(character)) {
    case HintKey::Nothing: break;
    case HintKey::EndProgram: front_end_.EndProgram(); break;
    case HintKey::Close: CloseHintAndRestart(); break;
  }
}

void SaverSession::HintTimer() {
  if (hint_up_) CloseHintAndRestart();
}

void SaverSession::Unload() {
  if (ws_.SavedCursor != kNoCursor) SetCursor(ws_.SavedCursor);
}

Rect SaverSession::hint_rect() const {
  return HintRect(surface_.width(), surface_.height(), surface_.width() / static_cast<double>(surface_.Width()));
}

void SaverSession::OpenHint() {
  hint_up_ = true;
  front_end_.ShowHint();
}

void SaverSession::CloseHintAndRestart() {
  front_end_.CloseHint();
  hint_up_ = false;
  // The saver window keeps no copy of its picture: where the hint stood it
  // shows its back colour until the next clear.
  surface_.ClearRect(hint_rect());
  ws_.MoveCount = 0;
  Start();  // the saver window is active again: the sequencer starts afresh
}

}  // namespace tamaro
