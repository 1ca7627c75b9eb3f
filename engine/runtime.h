// RunTime: every call the engine makes on the run time goes through here:
// Rnd, Randomize, Timer, DoEvents, Cls, Print, label hiding, DrawMode,
// DrawWidth, SetCursor, Line and Circle. It draws on a Surface and asks its
// Host, the one that drives the run, for what lies outside the engine; a
// DoEvents suspends the run once its work budget is spent.
#pragma once

#include "engine/coroutine.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/test_request.h"
#include "engine/trace.h"
#include "engine/work_budget.h"
#include "engine/work_state.h"
#include "surface/numbers.h"
#include "surface/surface.h"

namespace tamaro {

// What the engine needs from the one that drives a run (the shell's
// screens core, the dialog).
class Host {
 public:
  virtual ~Host() = default;
  // Sets the mouse cursor (kNoCursor hides it); returns the previous one.
  virtual CursorHandle SetCursor(CursorHandle cursor) = 0;
  // Hides the saver window's two labels.
  virtual void HideLabels() {}
  // The test request: the caption of the dialog's frame.
  virtual std::string TestRequest() = 0;
  // The run's clock, in seconds (Timer).
  virtual double Now() = 0;
  // The seed of this run, for Randomize.
  virtual std::uint64_t RunSeed() = 0;
};

class RunTime {
 public:
  RunTime(Surface& surface, Host& host);

  // Trace: version 1, one call per line. Starts with the header lines.
  void StartTrace(std::ostream* out);

  // Numbers and time.
  float Rnd();
  void Randomize();
  double Timer();
  // Values that Rnd returns before the generator's own (for tests).
  void ScriptRnd(std::initializer_list<float> values) { scripted_.insert(scripted_.end(), values); }

  // DoEvents: a yield point of the run. The run goes on at once while its
  // frame budget lasts and is suspended here when it is spent.
  struct DoEventsAwaiter {
    RunTime& rt;
    bool await_ready() { return rt.CountDoEvents(); }
    void await_suspend(std::coroutine_handle<> h) { rt.leaf_ = h; }
    void await_resume() const noexcept {}
  };
  DoEventsAwaiter DoEvents() { return DoEventsAwaiter{*this}; }

  // Window and drawing.
  void Cls();
  void Print(std::string_view text);
  void HideLabels();
  void SetDrawMode(int mode);
  void SetDrawWidth(int width);
  void HideCursor(WorkState& work);  // SetCursor with no cursor, result into SavedCursor
  void Line(float x1, float y1, float x2, float y2, Colour c);
  void Box(float x1, float y1, float x2, float y2, Colour c);
  void FilledBox(float x1, float y1, float x2, float y2, Colour c);
  void Circle(float x, float y, float r, Colour c);
  Surface& surface() { return surface_; }
  float ScaleWidth() const { return surface_.ScaleWidth(); }
  float ScaleHeight() const { return surface_.ScaleHeight(); }
  float Width() const { return surface_.Width(); }
  float Height() const { return surface_.Height(); }
  std::string TestRequest() { return host_.TestRequest(); }

  // A point after each block where the front-end may stop the run (the
  // renderer's --blocks). Not a run-time call, not traced.
  struct CheckpointAwaiter {
    RunTime& rt;
    bool await_ready() const noexcept { return !rt.stop_requested_; }
    void await_suspend(std::coroutine_handle<> h) { rt.leaf_ = h; }
    void await_resume() const noexcept {}
  };
  CheckpointAwaiter Checkpoint() { return CheckpointAwaiter{*this}; }
  void RequestStop() { stop_requested_ = true; }

  // The run under way was dropped at its yield point for a new one (the
  // saver's activation after the hint): the trace says "restart" here.
  void Restarted();

  // Block notices for the front-end (not run-time calls, not traced).
  std::function<void(int block)> on_block_start, on_block_end;
  void BlockStarted(int block);
  void BlockEnded(int block);

  // Pacing: the front-end grants a budget of work, then resumes the run at
  // its leaf, the innermost frame suspended at a DoEvents.
  void Grant(std::int64_t budget) { budget_.Grant(budget, surface_, doevents_); }
  std::coroutine_handle<> leaf() const { return leaf_; }
  void set_leaf(std::coroutine_handle<> h) { leaf_ = h; }
  std::uint64_t doevents_count() const { return doevents_; }

 private:
  bool CountDoEvents();  // true: go on without suspending

  Surface& surface_;
  Host& host_;
  Random random_;
  std::deque<float> scripted_;
  Trace trace_;
  WorkBudget budget_;
  std::coroutine_handle<> leaf_;
  std::uint64_t doevents_ = 0;
  bool stop_requested_ = false;
};

}  // namespace tamaro
