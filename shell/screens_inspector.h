// What the renderer, the page and the tests read of the screens core, on a
// face of its own: the core itself takes reports and gives commands only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "engine/work_state.h"
#include "shell/screens.h"

namespace tamaro {

class ScreensInspector {
 public:
  explicit ScreensInspector(Screens& screens) : screens_(screens) {}

  bool shown() const { return screens_.shown_; }
  // Whether every run was stopped (the stop frame).
  bool stopped() const { return screens_.stopped_; }
  // Whether a window's picture can be seen (an unknown window's cannot).
  bool seen(WindowId window) const;
  bool cursor_visible() const { return screens_.cursor_ != kNoCursor; }
  bool hint_up() const { return screens_.hint_.up(); }
  WindowId hint_window() const { return screens_.hint_.window(); }
  // The hint's place in device pixels of its window.
  Rect hint_rect() const { return screens_.hint_rect(); }
  std::size_t window_count() const { return screens_.windows_.size(); }
  float move_count() const { return screens_.hint_.move_count(); }
  // The window on the monitor under `pointer`, else the primary one's, else
  // the first; -1 when there is none.
  WindowId UnderPointer(Point pointer) const { return screens_.UnderPointer(pointer); }
  const Surface* surface(WindowId window) const { return screens_.surface(window); }
  // A window's state and its run's counts (the renderer's); null or 0 for an
  // unknown window.
  const WorkState* state(WindowId window) const;
  std::uint64_t doevents_count(WindowId window) const;
  // A window's displayed frames so far.
  std::int64_t frames(WindowId window) const;
  // The renderer's trace of a window's run, from now on.
  void StartTrace(WindowId window, std::ostream* out);

 private:
  Screens& screens_;
};

}  // namespace tamaro
