// The screens core: the saver over every monitor a front-end reports. It
// decides which saver windows to open, close or resize, keeps each one's
// canvas, runs their frames on the pacing clock and presents what changed,
// routes input by the saver's rules, and writes every event line. A
// front-end (shell/front_end.h) reports events here and does what it is told.
//
// Departure: one saver window covered "the screen"; every monitor has a
// saver window of its own, each with its own run, under one set of input
// rules and one hint, so that no monitor is left showing the desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shell/canvas.h"
#include "shell/front_end.h"
#include "shell/saver_session.h"

namespace tamaro {

// The heads of a display (X11's Xinerama heads) that no monitor a
// front-end found overlaps: where a display says less of its monitors than
// its heads show (a nested server with Xinerama, say), these are monitors
// too, so that no part of the desktop is left showing.
std::vector<Rect> HeadsLeftOver(std::span<const Rect> monitors, std::span<const Rect> heads);

class Screens : private SessionOutput {
 public:
  explicit Screens(FrontEnd& front_end);
  ~Screens() override;
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // The test request the saver starts with (the dialog's frame caption).
  std::function<std::string()> test_request;

  // Events a front-end reports.
  // Every monitor there is now: a window for each new one, none for one
  // gone, a new canvas and a fresh run for one that moved or changed size
  // or DPI. An empty report changes nothing.
  void MonitorsChanged(std::span<const Monitor> monitors);
  // The saver is shown: its activation. Every window shows and runs, the
  // one under the pointer takes the keyboard.
  void Show();
  // A wake at `now`: every window's frames due, then what changed presented.
  // While a display still reads a window's last picture, the frames wait.
  void Tick(double now);
  // A key on a saver window, with the character it produces (0 for none).
  // It brings the hint on the monitor under the pointer; while the hint is
  // up it is the hint's key.
  void KeyDown(WindowId window, char32_t character);
  void PointerMove(WindowId window);
  // The hint window's input: a key's character, a pointer move over it, and
  // its timer.
  void HintKey(char32_t character);
  void HintPointerMove();
  void HintTimer();
  // A window was uncovered: that area of its picture again.
  void Expose(WindowId window, const Rect& area);
  // The system closed a saver window: the cursor comes back, the program ends.
  void Closed();

  // What a front-end may look up.
  // The window on the monitor under the pointer, else the primary one's,
  // else the first; -1 when there is none.
  WindowId UnderPointer() const;
  // A window's picture, for a front-end that paints it itself; null for an
  // unknown window.
  const Surface* surface(WindowId window) const;
  bool shown() const { return shown_; }
  // True while pictures move: shown, and no hint up.
  bool animating() const { return shown_ && !session_.hint_up(); }
  bool cursor_visible() const { return session_.cursor_visible(); }
  bool hint_up() const { return session_.hint_up(); }
  WindowId hint_window() const { return session_.hint_window(); }
  std::size_t window_count() const { return windows_.size(); }
  SaverSession& session() { return session_; }

 private:
  struct Window {
    Monitor monitor;
    Canvas canvas;
  };

  // What the session asks.
  void ShowCursor(bool visible) override;
  void ShowHint(WindowId on) override;
  void CloseHint() override;
  void EndProgram() override;
  void HideLabels(WindowId window) override;
  std::string TestRequest() override;
  double Now() override;
  std::uint64_t RandomSeed() override;

  void Open(const Monitor& monitor);
  void Resize(WindowId id, Window& window);
  void Close(WindowId id);

  FrontEnd& front_end_;
  std::map<WindowId, Window> windows_;
  SaverSession session_;  // after the windows: the runs go before the pictures they draw on
  bool shown_ = false;
};

}  // namespace tamaro
