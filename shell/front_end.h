// The one contract between the saver and a platform. A front-end opens and
// presents windows, shows the cursor and the hint's picture, draws text and
// keeps one wake (FrontEnd, below); it reports what happens (monitors, keys,
// pointer moves, exposures, the saver's showing, its wake, whether it holds
// the input, what can be seen) to the screens core, Screens in
// shell/screens.h, each report with the facts it knows: when it came, and
// for input where the pointer was; its presenters report when the display
// has taken a picture (shell/canvas.h). The core holds every rule, every
// event line it has a rule for and all the saver's time: it says when it
// next needs a wake, and when to look at what a display does not announce.
// A front-end translates, presents and looks when asked; it keeps no time
// of its own but its one wake and the protocol's own notices, and writes
// only the facts no rule is made of (the path its pictures take, the font
// it chose) to the event log itself (shell/saver_log.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/pacing_clock.h"
#include "shell/canvas.h"
#include "surface/surface.h"

namespace tamaro {

// A saver window, as the shell and its front-ends name it.
using WindowId = int;

// A monitor as a front-end reports it.
struct Monitor {
  std::uintptr_t key = 0;     // the front-end's own name for it, the same while it stays
  Rect area;                  // where it stands on the desktop, in the pointer's coordinates
  int width = 0, height = 0;  // its size in device pixels
  double dpi = 96;            // logical DPI
  double dpr = 1;             // device pixels per logical pixel
  bool primary = false;       // where a key goes when the pointer is on no monitor
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct Point {
  int x = 0, y = 0;
};

// Seconds on the machine's monotonic clock: the time a front-end stamps its
// reports with.
double SteadySeconds();

// A seed from the machine's clock and its random device: where the runs'
// seeds come from when none is fixed, unless the core is given another
// source (the page's, Windows').
std::uint64_t MachineSeed();

// A key, as a front-end reports it: the window it came to, the character it
// produces (0 for none: arrows, function keys, Shift), where the pointer was
// in the monitors' desktop coordinates, and when.
struct KeyPress {
  WindowId window = -1;
  char32_t character = 0;
  Point pointer;
  double now = 0;
};

// A pointer move over a window: where to, and when.
struct PointerMotion {
  WindowId window = -1;
  Point pointer;
  double now = 0;
};

// The hint's picture, painted by the core: `width` x `height` device pixels,
// rows of 0xFFRRGGBB.
struct HintPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// How a front-end's pictures reach the display, for the event log.
enum class PresentPath {
  X11SharedMemory,  // X11's MIT-SHM
  LayerShell,    // Wayland's overlay layer surfaces, from shared memory
  XdgShell,      // Wayland's fullscreen toplevels, from shared memory
  Toolkit,       // the toolkit paints them (with the reason it had to)
};

// What a front-end provides.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // A saver window over `monitor`, hidden until ShowWindow.
  virtual void OpenWindow(WindowId window, const Monitor& monitor) = 0;
  // Its monitor moved or changed size or DPI: the window covers it again.
  virtual void PlaceWindow(WindowId window, const Monitor& monitor) = 0;
  virtual void CloseWindow(WindowId window) = 0;
  // Shows a saver window over its monitor, above everything else.
  virtual void ShowWindow(WindowId window) = 0;
  // The window takes the keyboard.
  virtual void FocusWindow(WindowId window) = 0;
  // How a window's picture of `width` x `height` device pixels reaches the
  // display.
  virtual std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) = 0;
  // The surface's Print hook in the saver window's font: it draws the text
  // and says the box of its advance and the line's height.
  virtual TextHook SaverText() = 0;
  // The same in the hint label's font (the saver's family, bold).
  virtual TextHook HintText() = 0;

  virtual void ShowCursor(bool visible) = 0;
  // The hint, modal, at `at` in device pixels of saver window `on` (centred
  // on its monitor), showing `picture` as it is: its own small window, a
  // sub-surface or an element of the page. It reports its keys and the
  // pointer's moves over it.
  virtual void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) = 0;
  // Closes it; saver window `on`, where it stood, becomes active again.
  virtual void CloseHint(WindowId on) = 0;
  virtual void HideLabels(WindowId) {}

  // The one wake: once its clock (the one it stamps its reports with)
  // reaches `at`, the front-end reports Wake; a later call replaces the
  // wake asked before, and a wake reported is spent. kNoWake: none is due.
  virtual void WakeAt(double at) = 0;

  // Looks at what a display does not announce, for a front-end that said it
  // needs them (ScreensSettings::looks); the core asks at its wakes while
  // the saver shows. Whether the input is still held (X11's grab): taken again
  // at once where the front-end's own facts say it is not (another window
  // holds it, the hint holds it not), and when `ask_display`, confirmed by
  // asking the display; the answer comes back as InputHeld.
  virtual void LookAtInput(bool /*ask_display*/) {}
  // Whether each monitor is powered (X11's DPMS, which sends no notice);
  // the answer comes back as Seen.
  virtual void LookAtPower() {}

  // End: the program ends at once with status 0; nothing else runs.
  virtual void EndProgram() = 0;

  // The lock (ScreensSettings::lock_secret) only. Checks `typed`, the
  // password as typed (UTF-8, a 0 after it), off the drawing loop; the
  // answer comes back as PasswordChecked, and the memory stays as it is
  // until then.
  virtual void CheckPassword(std::span<const char> /*typed*/) {}
  // The right password: the session unlocks and the program ends with
  // status 0.
  virtual void Unlock() {}
};

}  // namespace tamaro
