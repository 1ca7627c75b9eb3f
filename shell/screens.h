// The screens core: the saver over every monitor a front-end reports, and
// every rule a front-end must not know. It opens, closes and resizes a saver
// window per monitor, keeps each one's canvas and run (its own WorkState,
// generator, picture and pace), runs their frames on the pacing clock and
// presents what changed, routes input by the saver's rules (the cursor, the
// mouse-move count, the exit hint and its five seconds), paints the hint's
// picture, seeds every run, writes every event line and keeps all the
// saver's time: each report returns with the front-end's one wake set to
// when the core next needs one. A front-end (shell/front_end.h) reports
// events here and does what it is told.
//
// Departure: one saver window covered "the screen"; every monitor has a
// saver window of its own, each with its own run, under one set of input
// rules and one hint, so that no monitor is left showing the desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pacing_clock.h"
#include "engine/work_state.h"
#include "shell/canvas.h"
#include "shell/front_end.h"

namespace tamaro {

// The heads of a display (X11's Xinerama heads) that no monitor a
// front-end found overlaps: where a display says less of its monitors than
// its heads show (a nested server with Xinerama, say), these are monitors
// too, so that no part of the desktop is left showing.
std::vector<Rect> HeadsLeftOver(std::span<const Rect> monitors, std::span<const Rect> heads);

// The seed rule, the same for every front-end and the renderer: with a
// fixed seed S (TAMARO_SEED, the page's ?seed=, the renderer's --seed) the
// n-th run of window W (n from 0; a run is dropped and another starts when
// the hint closes or its monitor changes) is seeded with S + n, mixed with
// W; without one, with the clock's seed mixed with W. Mixing leaves window
// 0's seed as it is, so that the first monitor draws what the renderer
// draws from the same seed, and sets the others apart even where the clock
// has not moved between two windows' seeds. Mixing twice gives the seed back.
constexpr std::uint64_t WindowSeed(std::uint64_t seed, WindowId window) {
  return seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(window));
}
std::uint64_t RunSeed(std::optional<std::uint64_t> fixed, std::uint64_t clock, WindowId window, std::uint64_t run);

// The hint's picture at `at`'s size: its colour, and its label centred in
// the hint's font drawn through `text`, at a logical DPI and device pixel
// ratio.
HintPicture PaintHint(const TextHook& text, const Rect& at, double dpi, double dpr);

class Screens {
 public:
  // The cursor the system shows, and sets again on every mouse move.
  static constexpr CursorHandle kArrow = 1;

  // Reads TAMARO_SEED and logs the program's start.
  explicit Screens(FrontEnd& front_end);
  ~Screens();
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // The test request the saver starts with (the dialog's frame caption).
  std::function<std::string()> test_request;
  // A fixed seed for every run (the seed rule above); none: the clock's.
  std::optional<std::uint64_t> fixed_seed;

  // Events a front-end reports.
  // Every monitor there is now: a window for each new one, none for one
  // gone, a new canvas and a fresh run for one that moved or changed size
  // or DPI. An empty report changes nothing.
  void MonitorsChanged(std::span<const Monitor> monitors);
  // The saver is shown: its activation. Every window shows and runs, the
  // one under the pointer takes the keyboard. Coming back from another
  // application is no activation, and the runs go on.
  void Show();
  // The wake the core asked for came, at `now`: the hint's time is up, or
  // every window's frames due are run and what changed presented (while a
  // display still reads a window's last picture, the frames wait). Returns
  // the next wake, which the front-end has also been asked for.
  double Wake(double now);
  // A key on a saver window, with the character it produces (0 for none).
  // It brings the hint on the monitor under the pointer; while the hint is
  // up it is the hint's key.
  void KeyDown(char32_t character);
  // A pointer move on a saver window: moves on any window add to one count.
  void PointerMove(WindowId window);
  // The hint's input: a key's character and a pointer move over it.
  void HintKey(char32_t character);
  void HintPointerMove();
  // A window was uncovered: that area of its picture again.
  void Expose(WindowId window, const Rect& area);
  // The system closed a saver window: the cursor comes back, the program ends.
  void Closed();
  // Facts only a front-end sees, logged when they change.
  void InputHeld(bool held);
  void PresentingBy(PresentPath path, std::string_view why = {});
  // Whether anybody can see a window's picture: its monitor is on (X11's
  // DPMS, Windows' console display state), the window is not fully
  // covered. A window nobody sees does no work and presents nothing; its
  // run stands still (no time passes for it) and goes on where it stood
  // when it can be seen again.
  void Seen(WindowId window, bool seen);
  // A compositor's frame callbacks (Wayland): one was asked with a commit of
  // the window's picture, and it came (the compositor showed the picture).
  // A window whose callback has not come for kUnseenAfter is nobody's to
  // see (the compositor stopped repainting its output) until it comes.
  void FrameAsked(WindowId window);
  void FrameShown(WindowId window);
  static constexpr double kUnseenAfter = 1.0;
  // A front-end that asks its display at its wakes whether a monitor is
  // on again (DPMS, where the server sends no notice) sets this: while some
  // window is unseen the core then wakes at least every kUnseenWake seconds.
  bool wake_while_unseen = false;
  static constexpr double kUnseenWake = 2.0;

  // What a front-end may look up.
  // The window on the monitor under the pointer, else the primary one's,
  // else the first; -1 when there is none.
  WindowId UnderPointer() const;
  // A window's picture, for a front-end that paints it itself; null for an
  // unknown window.
  const Surface* surface(WindowId window) const;
  bool shown() const { return shown_; }
  // Whether a window's picture can be seen (an unknown window's cannot).
  bool seen(WindowId window) const;
  bool cursor_visible() const { return cursor_ != kNoCursor; }
  bool hint_up() const { return hint_up_; }
  WindowId hint_window() const { return hint_window_; }
  // The hint's place in device pixels of its window.
  Rect hint_rect() const;
  // The next wake the core needs (kNoWake: none).
  double next_wake() const { return wake_at_; }
  std::size_t window_count() const { return windows_.size(); }
  float move_count() const { return move_count_; }
  // A window's state and its run's trace and counts (the renderer's).
  const WorkState* state(WindowId window) const;
  void StartTrace(WindowId window, std::ostream* out);
  std::uint64_t doevents_count(WindowId window) const;

 private:
  class Run;
  struct Window;

  void Open(const Monitor& monitor);
  void Resize(WindowId id, Window& window);
  void Close(WindowId id);
  // Null for an unknown window.
  Window* Find(WindowId id) const;
  void RunFrames(double now);
  void SeeFramesLate(double now);
  CursorHandle SetCursor(CursorHandle cursor);
  void OpenHint(WindowId on);
  void CloseHintAndRestart();
  void ShowHintPicture();
  // Sets the front-end's wake to what the core needs now.
  void Rewake();

  FrontEnd& front_end_;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 0;
  bool shown_ = false;
  bool stopped_ = false;  // a front-end stopped every run
  CursorHandle cursor_ = kArrow;
  float move_count_ = 0;  // every window's mouse moves since the hint last closed
  bool hint_up_ = false;
  WindowId hint_window_ = -1;
  double hint_deadline_ = kNoWake;
  WakeGrid frames_;
  double wake_at_ = kNoWake;
  double unseen_wake_ = kNoWake;  // the slow wake while some window is unseen
  double wake_asked_ = -1;  // what the front-end was last asked for
  std::optional<bool> input_held_;
  std::optional<PresentPath> path_;
  std::string path_why_;
};

}  // namespace tamaro
