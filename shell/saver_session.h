// The saver window's behaviour, shared by every front-end: it drives the
// engine on the pacing clock, keeps the cursor, counts input and runs the
// exit hint. A front-end opens the windows and forwards their events.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime.h"
#include "engine/work_state.h"
#include "shell/exit_hint.h"
#include "shell/pacing_clock.h"
#include "shell/sequencer.h"
#include "surface/surface.h"

namespace tamaro {

// What a front-end does for the session.
class SaverFrontEnd {
 public:
  virtual ~SaverFrontEnd() = default;
  virtual void ShowCursor(bool visible) = 0;
  // Shows the hint window over the saver window, modal, its timer started
  // from 0 (each showing is a fresh hint window).
  virtual void ShowHint() = 0;
  virtual void CloseHint() = 0;
  // End: the program ends at once with status 0; nothing else runs.
  virtual void EndProgram() = 0;
  virtual void HideLabels() {}
  // The test request: the caption of the dialog's frame.
  virtual std::string TestRequest() { return std::string(kNoTestRequest); }
  virtual double Now() = 0;  // seconds, monotonic
  virtual std::uint64_t RandomSeed() = 0;
};

class SaverSession : private Host {
 public:
  // The cursor the system shows, and sets again on every mouse move.
  static constexpr CursorHandle kArrow = 1;

  SaverSession(Surface& surface, SaverFrontEnd& front_end);
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;

  // The saver window's activation: it was shown. The sequencer starts; a
  // second report while it runs is idle. Coming back from another
  // application is no activation, and the run goes on. (Closing the hint
  // is the other activation; the session restarts the run itself then.)
  void Activated();

  // A display tick: the frames due on the pacing clock, unless the hint is
  // up (the picture then stands still). Returns the number of frames run.
  std::int64_t Tick();

  // The saver window's input. A mouse move anywhere shows the cursor again,
  // as the system sets it on every move, also while the hint is up.
  void KeyDown();
  void MouseMove();
  // The hint window's input: the character a key produced (0 for none),
  // and its timer.
  void HintKeyPress(char32_t character);
  void HintTimer();
  // The saver window closes.
  void Unload();

  bool hint_up() const { return hint_up_; }
  bool cursor_visible() const { return cursor_ != kNoCursor; }
  WorkState& state() { return ws_; }
  RunTime& run_time() { return rt_; }
  Rect hint_rect() const;

 private:
  CursorHandle SetCursor(CursorHandle cursor) override;
  void HideLabels() override { front_end_.HideLabels(); }
  std::string TestRequest() override { return front_end_.TestRequest(); }
  double Now() override { return front_end_.Now(); }
  std::uint64_t RandomSeed() override { return front_end_.RandomSeed(); }

  void Start();
  void OpenHint();
  void CloseHintAndRestart();

  Surface& surface_;
  SaverFrontEnd& front_end_;
  WorkState ws_;
  RunTime rt_;
  Engine engine_;
  PacingClock clock_;
  CursorHandle cursor_ = kArrow;
  bool hint_up_ = false;
};

}  // namespace tamaro
