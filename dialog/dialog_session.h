// The settings dialog's behaviour, shared by every front-end: its activation
// runs the corner animation at its own pace, a test button writes the test
// request, hides the dialog and shows the saver, OK and the close box end
// the program; every event line of the dialog is written here. A front-end
// opens the window, forwards its events and presents the surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/pacing_clock.h"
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
  // The one wake: once the monotonic clock reaches `at`, the front-end
  // reports Wake; a later call replaces the wake asked before. kNoWake: none.
  virtual void WakeAt(double at) = 0;
};

class DialogSession : private Host {
 public:
  // The corner animation's surface covers the client area at its designed
  // size, in twips, at the display's DPI and device pixel ratio, on the
  // dialog's face colour; the front-end presents it. Departure: the surface
  // keeps the balls, and a repaint paints them back instead of losing them.
  DialogSession(DialogFrontEnd& front_end, double dpi, double dpr, Colour face);
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // The dialog was shown.
  void Shown();
  // Form_Activate at `now` (seconds on a monotonic clock): the dialog became
  // the program's active window (when it is shown). Six new balls, spread
  // over a tenth of its outer size in pixels at this moment; balls still
  // drawing are dropped. The generator goes on from one activation to the
  // next.
  void Activated(int outer_width_pixels, int outer_height_pixels, double now);
  // The wake the session asked for came, at `now`: the animation's frames
  // due on its own pacing clock, at 60 a second. Returns the next wake (when
  // its next frame is due: the animation is short, and ends as soon as its
  // pace allows), which the front-end has also been asked for (kNoWake once
  // it is done).
  double Wake(double now);

  // The dialog's buttons and its close box.
  void TestButton(int index);
  void Ok();
  void Close();
  // A control took the focus (named as in the control table).
  void Focused(std::string_view control);

  // A key on the control that has the focus. Enter and Space press a
  // focused button, as a dialog's buttons do: there is no default button,
  // so Enter presses the one with the focus. True when the key pressed one.
  enum class Key { Enter, Space, Other };
  bool KeyOnFocus(std::string_view control, Key key);

  // The test request: the frame's caption.
  const std::string& test_request() const { return caption_; }
  bool animating() const { return run_.running(); }
  Surface& surface() { return surface_; }
  RunTime& run_time() { return run_time_; }

 private:
  CursorHandle SetCursor(CursorHandle c) override { return c; }
  std::string TestRequest() override { return caption_; }
  double Now() override { return 0; }
  void SetWake(double at);
  // Nothing in the dialog seeds the generator.
  std::uint64_t RunSeed() override { return 0; }

  DialogFrontEnd& front_end_;
  double dpi_;
  Surface surface_;
  RunTime run_time_;
  Run run_{run_time_};
  PacingClock clock_;
  double wake_at_ = kNoWake;
  std::string caption_;
};

}  // namespace tamaro::dialog
