// The saver's behaviour, shared by every front-end: one saver window per
// monitor, each with its own run on the pacing clock, and one set of input
// rules over all of them: the cursor, the mouse-move count and the exit
// hint. The screens core (shell/screens.h) drives it for every front-end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/runtime.h"
#include "engine/work_state.h"
#include "shell/exit_hint.h"
#include "shell/front_end.h"
#include "engine/pacing_clock.h"
#include "shell/sequencer.h"
#include "surface/surface.h"

namespace tamaro {

// What the session asks of the one that drives it.
class SessionOutput {
 public:
  virtual ~SessionOutput() = default;
  virtual void ShowCursor(bool visible) = 0;
  // Shows the hint window centred on saver window `on` (its monitor),
  // modal, its timer started from 0 (each showing is a fresh hint window).
  virtual void ShowHint(WindowId on) = 0;
  virtual void CloseHint() = 0;
  // End: the program ends at once with status 0; nothing else runs.
  virtual void EndProgram() = 0;
  virtual void HideLabels(WindowId) {}
  // The test request: the caption of the dialog's frame.
  virtual std::string TestRequest() { return std::string(kNoTestRequest); }
  virtual double Now() = 0;  // seconds, monotonic
  // A seed for a run's Randomize, taken from the clock.
  virtual std::uint64_t RandomSeed() = 0;
};

// Each window's generator is seeded apart from the others', even where the
// clock has not moved between two windows' seeds: the seed mixed with the
// window. Mixing twice gives the seed back.
constexpr std::uint64_t WindowSeed(std::uint64_t seed, WindowId window) {
  return seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(window + 1));
}

class SaverSession {
 public:
  // The cursor the system shows, and sets again on every mouse move.
  static constexpr CursorHandle kArrow = 1;

  explicit SaverSession(SessionOutput& output);
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;
  ~SaverSession();

  // A saver window on a monitor, drawing on `surface`: it gets a run of its
  // own (its own WorkState, generator, picture and pace), which starts with
  // the others when the saver is shown, or at once if it already is.
  WindowId AddWindow(Surface& surface);
  // The id the next AddWindow gives.
  WindowId next_window() const { return next_id_; }
  // Its monitor is gone: the window and its run go with it. A hint that
  // stood there comes up again on another window.
  void RemoveWindow(WindowId window);
  // Its monitor changed size or DPI: the window draws on a new surface of
  // the new size, and its run starts afresh there (after the hint, if it is
  // up; the hint comes up again in the monitor's new middle).
  void ReplaceSurface(WindowId window, Surface& surface);
  // Block notices for the front-end's event log.
  std::function<void(WindowId, int block)> on_block_start;

  // The saver's activation: it was shown. Every window's run starts; a
  // second report while they run is idle. Coming back from another
  // application is no activation, and the runs go on. (Closing the hint is
  // the other activation; the session restarts the runs itself then.)
  void Activated();

  // A wake at `now` (seconds on the monotonic clock): on every
  // window the frames due on its pacing clock, unless the hint is up (then
  // every picture stands still). Returns the number of frames run.
  std::int64_t Tick(double now);
  // One displayed frame of work on every window, unless the hint is up: for
  // a front-end that counts frames, not time (the renderer). True while a
  // run goes on.
  bool RunFrame();

  // A saver window's input. Moves on any window add to one count; a key on
  // any window brings the hint there. A mouse move anywhere shows the
  // cursor again, as the system sets it on every move, also under the hint.
  void KeyDown(WindowId window);
  void MouseMove(WindowId window);
  // The hint window's input: the character a key produced (0 for none),
  // and its timer.
  void HintKeyPress(char32_t character);
  void HintTimer();
  // The saver windows close.
  void Unload();

  bool hint_up() const { return hint_up_; }
  WindowId hint_window() const { return hint_window_; }
  // The hint's place in device pixels of its window.
  Rect hint_rect() const;
  bool cursor_visible() const { return cursor_ != kNoCursor; }
  float move_count() const { return move_count_; }
  std::size_t window_count() const { return windows_.size(); }
  WorkState& state(WindowId window);
  RunTime& run_time(WindowId window);

 private:
  class Window;

  CursorHandle SetCursor(CursorHandle cursor);
  void OpenHint(WindowId on);
  void CloseHintAndRestart();

  SessionOutput& output_;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 0;
  CursorHandle cursor_ = kArrow;
  float move_count_ = 0;  // every window's mouse moves since the hint last closed
  bool shown_ = false;
  bool hint_up_ = false;
  WindowId hint_window_ = -1;
};

}  // namespace tamaro
