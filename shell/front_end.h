// The one contract between the saver and a platform. A front-end opens and
// presents windows, shows the cursor and the hint, draws text and tells the
// time (FrontEnd, below); it reports what happens (monitors, keys, pointer
// moves, exposures, the saver's showing) to the screens core, Screens in
// shell/screens.h, which holds every rule and writes every event line. A
// front-end translates and presents; it decides nothing.
#pragma once

#include <cstdint>
#include <memory>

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

  virtual void ShowCursor(bool visible) = 0;
  // The hint window, modal, at `at` in device pixels of saver window `on`
  // (centred on its monitor), its five-second timer started from 0: each
  // showing is a fresh hint window. It reports its keys and timer.
  virtual void ShowHint(WindowId on, const Rect& at) = 0;
  // Closes it; saver window `on`, where it stood, becomes active again.
  virtual void CloseHint(WindowId on) = 0;
  virtual void HideLabels(WindowId) {}

  // Where the pointer is, in the monitors' desktop coordinates.
  virtual Point Pointer() = 0;
  // Seconds on a monotonic clock.
  virtual double Now() = 0;
  // A seed for a run's Randomize, taken from the clock.
  virtual std::uint64_t ClockSeed() = 0;
  // End: the program ends at once with status 0; nothing else runs.
  virtual void EndProgram() = 0;
};

}  // namespace tamaro
