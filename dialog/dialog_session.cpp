#include "dialog/dialog_session.h"

#include "dialog/controls.h"
#include "dialog/corner_animation.h"
#include "engine/pacing.h"
#include "engine/test_request.h"

namespace tamaro::dialog {

DialogSession::DialogSession(Surface& surface, DialogFrontEnd& front_end)
    : front_end_(front_end), rt_(surface, *this), caption_(kNoTestRequest) {}

void DialogSession::Activated(float outer_width, float outer_height) {
  run_.Start(CornerBalls(rt_, outer_width, outer_height));
}

bool DialogSession::Frame() { return run_.Resume(pacing::kFrameBudget); }

void DialogSession::TestButton(int index) {
  caption_ = TestRequestFor(index);
  front_end_.ShowFrameCaption(caption_);
  // The saver takes over for the rest of the program: the animation, if it
  // was still drawing, never goes on.
  run_.Stop();
  front_end_.HideDialog();
  front_end_.ShowSaver();
}

void DialogSession::Ok() { front_end_.EndProgram(); }

bool DialogSession::KeyOnFocus(std::string_view control, Key key) {
  const Control* focused = Find(control);
  if (!focused || key == Key::Other) return false;
  switch (focused->kind) {
    case Kind::TestButton: TestButton(focused->index); return true;
    case Kind::OkButton: Ok(); return true;
    default: return false;
  }
}

void DialogSession::Close() { front_end_.EndProgram(); }

}  // namespace tamaro::dialog
