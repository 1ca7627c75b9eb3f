// The settings dialog's behaviour, shared by every front-end: its activation
// runs the corner animation, a test button writes the test request, hides
// the dialog and shows the saver, OK and the close box end the program. A
// front-end opens the window, forwards its events and presents the surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run.h"
#include "engine/runtime.h"
#include "surface/surface.h"

namespace tamaro::dialog {

// What a front-end does for the dialog session.
class DialogFrontEnd {
 public:
  virtual ~DialogFrontEnd() = default;
  // The frame's caption now reads `caption` (the test request).
  virtual void ShowFrameCaption(std::string_view caption) = 0;
  // Hides the dialog; it stays loaded, its caption readable.
  virtual void HideDialog() = 0;
  // Shows the saver window, without waiting for it.
  virtual void ShowSaver() = 0;
  // End: the program ends at once with status 0.
  virtual void EndProgram() = 0;
};

class DialogSession : private Host {
 public:
  // `surface` covers the dialog's client area at its designed size, in twips;
  // the corner animation draws there and the front-end presents it.
  DialogSession(Surface& surface, DialogFrontEnd& front_end);
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // Form_Activate: the dialog became the program's active window (when it
  // is shown). Six new balls, spread over a tenth of the outer size in
  // twips at this moment; balls still drawing are dropped. The generator
  // goes on from one activation to the next.
  void Activated(float outer_width, float outer_height);
  // A display tick: one frame's work of the animation. True while it draws.
  bool Frame();

  // The dialog's buttons and its close box.
  void TestButton(int index);
  void Ok();
  void Close();

  // A key on the control that has the focus (named as in the control
  // table). Enter and Space press a focused button, as a dialog's buttons
  // do: there is no default button, so Enter presses the one with the
  // focus. True when the key pressed one.
  enum class Key { Enter, Space, Other };
  bool KeyOnFocus(std::string_view control, Key key);

  // The test request: the frame's caption.
  const std::string& test_request() const { return caption_; }
  bool animating() const { return run_.running(); }
  RunTime& run_time() { return rt_; }

 private:
  CursorHandle SetCursor(CursorHandle c) override { return c; }
  std::string TestRequest() override { return caption_; }
  double Now() override { return 0; }
  // Nothing in the dialog seeds the generator.
  std::uint64_t RandomSeed() override { return 0; }

  DialogFrontEnd& front_end_;
  RunTime rt_;
  Run run_{rt_};
  std::string caption_;
};

}  // namespace tamaro::dialog
