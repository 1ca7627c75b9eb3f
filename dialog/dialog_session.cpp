#include "dialog/dialog_session.h"

#include "dialog/controls.h"
#include "dialog/corner_animation.h"
#include "engine/event_log.h"
#include "engine/pacing.h"
#include "engine/test_request.h"

namespace tamaro::dialog {
namespace {

void Log(const std::string& line) { event_log::Line(line); }

}  // namespace

DialogSession::DialogSession(DialogFrontEnd& front_end, double dpi, double dpr, Colour face)
    : front_end_(front_end),
      dpi_(dpi),
      surface_(DevicePixels(kClientWidthTwips, dpi, dpr), DevicePixels(kClientHeightTwips, dpi, dpr), ScaleUnit::Twips,
               dpi, dpr),
      run_time_(surface_, *this),
      caption_(kNoTestRequest) {
  surface_.back_colour = face;
  surface_.Cls();
  surface_.TakeChanged();
}

void DialogSession::Shown() { Log("dialog shown"); }

void DialogSession::Activated(int outer_width_pixels, int outer_height_pixels, double now) {
  run_.Start(CornerBalls(run_time_, PixelsToTwips(outer_width_pixels, dpi_), PixelsToTwips(outer_height_pixels, dpi_)));
  clock_.Restart(now);
  Log("corner animation");
  SetWake(clock_.NextDue());
}

double DialogSession::Wake(double now) {
  if (!run_.running()) return wake_at_;
  wake_at_ = -1;  // the wake asked for is spent: the next is asked anew
  for (std::int64_t due = clock_.FramesDue(now); due > 0; --due) {
    if (!run_.Resume(pacing::kFrameBudget)) {
      Log("corner done");
      break;
    }
  }
  SetWake(run_.running() ? clock_.NextDue() : kNoWake);
  return wake_at_;
}

void DialogSession::SetWake(double at) {
  if (at == wake_at_) return;
  wake_at_ = at;
  front_end_.WakeAt(at);
}

void DialogSession::TestButton(int index) {
  Log("test " + std::to_string(index));
  caption_ = TestRequestFor(index);
  front_end_.ShowFrameCaption(caption_);
  // The saver takes over for the rest of the program: the animation, if it
  // was still drawing, never goes on.
  run_.Stop();
  SetWake(kNoWake);
  front_end_.HideDialog();
  front_end_.ShowSaver();
}

void DialogSession::Ok() {
  Log("ok");
  front_end_.EndProgram();
}

void DialogSession::Close() {
  // The close is never refused: it ends the program at once.
  Log("closed");
  front_end_.EndProgram();
}

void DialogSession::Focused(std::string_view control) { Log("focus " + std::string(control)); }

// Departure: with no default button Enter would do nothing; it presses the
// button that has the focus, as every platform's dialogs do.
bool DialogSession::KeyOnFocus(std::string_view control, Key key) {
  const Control* focused = Find(control);
  if (!focused || key == Key::Other) return false;
  switch (focused->kind) {
    case Kind::TestButton:
      Log("enter " + std::string(control));
      TestButton(focused->index);
      return true;
    case Kind::OkButton:
      Log("enter " + std::string(control));
      Ok();
      return true;
    default: return false;
  }
}

}  // namespace tamaro::dialog
