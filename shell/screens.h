// The screens core: the saver over every monitor a front-end reports, and
// every rule a front-end must not know. It opens, closes and resizes a saver
// window per monitor, keeps each one's canvas and run (its own WorkState,
// generator, picture and pace), runs their frames on the pacing clock and
// presents what changed, routes input by the saver's rules (the cursor, the
// mouse-move count, the exit hint and its five seconds), paints the hint's
// picture, seeds every run, writes every event line and keeps all the
// saver's time: each report returns with the front-end's one wake set to
// when the core next needs one. A front-end (shell/front_end.h) reports
// events here, each with the time it came, and does what it is told. The
// rules live in units of their own: the hint's (shell/exit_hint.h), a
// window's run and seed (shell/window_run.h), what can be seen and when to
// look (shell/visibility.h); here are the windows, the scheduling and the
// routing between them.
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
#include "shell/exit_hint.h"
#include "shell/lock_prompt.h"
#include "shell/visibility.h"
#include "shell/window_run.h"

namespace tamaro {

// The heads of a display (X11's Xinerama heads) that no monitor a
// front-end found overlaps: where a display says less of its monitors than
// its heads show (a nested server with Xinerama, say), these are monitors
// too, so that no part of the desktop is left showing.
std::vector<Rect> HeadsLeftOver(std::span<const Rect> monitors, std::span<const Rect> heads);

// What the renderer watches of the runs: each block's start and end.
class BlockWatch {
 public:
  virtual ~BlockWatch() = default;
  virtual void BlockStarted(WindowId window, int block) = 0;
  // False stops that window's run there (the renderer's last block).
  virtual bool BlockEnded(WindowId window, int block) = 0;
};

// What the core is made with: the looks its front-end needs, where its
// runs' seeds come from, and what a caller asks of the runs.
struct ScreensSettings {
  // The looks at the display the front-end needs (shell/visibility.h).
  DisplayLooks looks;
  // A run's seed when none is fixed (the seed rule of shell/window_run.h):
  // by default the machine's clock and random device (MachineSeed).
  std::function<std::uint64_t()> clock_seed;
  // A fixed seed for every run; none: TAMARO_SEED where it is set (a
  // decimal number, so that tests and benchmarks can run the same pictures
  // again), else the clock's.
  std::optional<std::uint64_t> fixed_seed;
  // The test request the saver starts with (the dialog's frame caption).
  std::function<std::string()> test_request;
  // Every run stops once window 0 has shown this displayed frame, and all
  // input is ignored from then on (the page's ?stop=); 0: never.
  std::int64_t stop_frame = 0;
  // The renderer's watch on the blocks; none by default.
  BlockWatch* block_watch = nullptr;
  // The lock (tamaro --lock): the memory, kept out of swap and core files
  // by the front-end, that the password typed into the hint lives in. The
  // hint then asks for the password (shell/lock_prompt.h) and never ends
  // the program; the right password unlocks. Empty: the saver's own mode.
  std::span<char> lock_secret;
};

struct ScreenWindow;  // a window as the core keeps it (shell/screens_window.h)

class Screens : private RunOwner {
 public:
  // The cursor the system shows, and sets again on every mouse move.
  static constexpr CursorHandle kArrow = 1;

  // Logs the program's start.
  Screens(FrontEnd& front_end, ScreensSettings settings);
  explicit Screens(FrontEnd& front_end) : Screens(front_end, ScreensSettings{}) {}
  ~Screens() override;
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // Events a front-end reports.
  // Every monitor there is now: a window for each new one, none for one
  // gone, a new canvas and a fresh run for one that moved or changed size
  // or DPI. An empty report changes nothing.
  void MonitorsChanged(std::span<const Monitor> monitors, double now);
  // The saver is shown: its activation. Every window shows and runs, the
  // one under the pointer takes the keyboard. Coming back from another
  // application is no activation, and the runs go on.
  void Show(Point pointer, double now);
  // The wake the core asked for came, at `now`: the hint's time is up, or
  // every window's frames due are run and what changed presented, and the
  // looks due are asked for. While a display still reads a window's last
  // picture the frames wait, with no wake for them, until its presenter
  // reports it taken. The next wake is asked through WakeAt.
  void Wake(double now);
  // A key on a saver window. It brings the hint on the monitor under the
  // pointer; while the hint is up it is the hint's key.
  void KeyOnSaver(const KeyPress& key);
  // A pointer move on a saver window: moves on any window add to one count.
  void PointerOnSaver(const PointerMotion& motion);
  // The hint's input: a key and a pointer move over it (whatever window
  // they name, they are the hint's).
  void KeyOnHint(const KeyPress& key);
  void PointerOnHint(const PointerMotion& motion);
  // A window was uncovered: that area of its picture again.
  void Expose(WindowId window, const Rect& area);
  // The system closed a saver window: the cursor comes back, the program ends.
  void Closed();
  // Whether the front-end holds the input, as it found at `now` (asking its
  // display): logged when it changes.
  void InputHeld(bool held, double now);
  // Whether anybody can see a window's picture: its monitor is on (X11's
  // DPMS, Windows' console display state), the window is not fully
  // covered. A window nobody sees does no work and presents nothing; its
  // run stands still (no time passes for it) and goes on where it stood
  // when it can be seen again.
  void Seen(WindowId window, bool seen, double now);
  // A compositor's frame callbacks (Wayland): one was asked with a commit of
  // the window's picture, and it came (the compositor showed the picture).
  void FrameAsked(WindowId window, double now);
  void FrameCame(WindowId window, double now);
  // The lock's reports: the answer of a password check (CheckPassword), and
  // whether Caps Lock is on.
  void PasswordChecked(bool right, double now);
  void CapsLock(bool on);

  // A window's picture, for a front-end that paints it itself; null for an
  // unknown window.
  const Surface* surface(WindowId window) const;

 private:
  friend class ScreensInspector;
  using Window = ScreenWindow;

  // What the windows' runs ask.
  CursorHandle SetCursor(CursorHandle cursor) override;
  void HideLabels(WindowId window) override { front_end_.HideLabels(window); }
  std::string TestRequest() override;
  std::uint64_t SeedFor(WindowId window, std::uint64_t run) override;
  void BlockStarted(WindowId window, int block) override;
  bool BlockEnded(WindowId window, int block) override;
  bool FrameEnded(WindowId window, std::int64_t frame) override;

  void Open(const Monitor& monitor, double now);
  void Resize(WindowId id, Window& window);
  void Close(WindowId id);
  // Null for an unknown window.
  Window* Find(WindowId id) const;
  void RunFrames(double now);
  // Some window anybody sees waits for its display to take its picture.
  bool FramesHeld() const;
  double HeldWake() const;
  // Windows whose frame callbacks are late are unseen.
  void FindLateWindows(double now);
  void Look(double now);
  void OpenHint(WindowId on, double now);
  void CloseHintAndRestart(double now);
  void ShowHintPicture();
  // Sets the front-end's wake to what the core needs now.
  void Rewake();
  // The window on the monitor under `pointer`, else the primary one's,
  // else the first; -1 when there is none.
  WindowId UnderPointer(Point pointer) const;
  // The hint's place in device pixels of its window.
  Rect hint_rect() const;

  FrontEnd& front_end_;
  ScreensSettings settings_;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_id_ = 0;
  bool shown_ = false;
  bool stopped_ = false;  // every run stopped (stop_frame)
  CursorHandle cursor_ = kArrow;
  HintState hint_;
  std::optional<LockPrompt> lock_;  // the lock's prompt, in lock mode
  int wrong_passwords_ = 0;
  WakeGrid wake_grid_;
  double wake_at_ = kNoWake;
  double wake_asked_ = -1;  // the wake the front-end holds; -1: none (spent)
  bool waking_ = false;     // in Wake: the next wake is asked at its end
  std::optional<bool> input_held_;
};

}  // namespace tamaro
