// The one rig of the screens core's tests: the core on a fake front-end
// whose clock moves only when the test says, and the event lines written
// meanwhile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fake_front_end.h"
#include "log_lines.h"
#include "shell/saver_log.h"
#include "shell/screens.h"
#include "shell/screens_inspector.h"

namespace tamaro {

// At 72 DPI: a point is a pixel, a twip a twentieth of one.
inline Monitor MonitorAt(std::uintptr_t key, int x, int width, int height, bool primary = false) {
  return Monitor{key, Rect{x, 0, x + width, height}, width, height, 72.0, 1.0, primary};
}

// The one rig: the core and a fake front-end whose clock moves only when
// the test says, and which wakes the core when (and only when) it asked.
struct Rig {
  explicit Rig(std::vector<Monitor> m = {}, ScreensSettings settings = {})
      : screens(front_end, front_end.Seeding(std::move(settings))) {
    if (!m.empty()) Report(std::move(m));
  }
  void Report(std::vector<Monitor> m) {
    monitors = std::move(m);
    screens.MonitorsChanged(monitors, front_end.now);
  }
  // Reports as a front-end makes them: at the fake's time, with its pointer.
  void Show() { screens.Show(front_end.pointer, front_end.now); }
  void Key(char32_t character, WindowId window = 0) {
    screens.KeyOnSaver(KeyPress{window, character, front_end.pointer, front_end.now});
  }
  void Move(WindowId window) { screens.PointerOnSaver(PointerMotion{window, front_end.pointer, front_end.now}); }
  void HintKey(char32_t character) {
    screens.KeyOnHint(KeyPress{inspect.hint_window(), character, front_end.pointer, front_end.now});
  }
  void HintMove() { screens.PointerOnHint(PointerMotion{inspect.hint_window(), front_end.pointer, front_end.now}); }
  void Seen(WindowId window, bool seen) { screens.Seen(window, seen, front_end.now); }
  void FrameAsked(WindowId window) { screens.FrameAsked(window, front_end.now); }
  void FrameCame(WindowId window) { screens.FrameCame(window, front_end.now); }
  void Wake(double now) {
    front_end.now = now;
    screens.Wake(now);
  }
  // `seconds` pass; the core is woken at every wake it asks for meanwhile,
  // as a front-end wakes it. Returns the number of wakes.
  int Run(double seconds) {
    const double end = front_end.now + seconds;
    int wakes = 0;
    while (front_end.wake <= end) {
      front_end.now = std::max(front_end.now, front_end.wake);
      screens.Wake(front_end.now);
      ++wakes;
    }
    front_end.now = end;
    return wakes;
  }
  // One displayed frame at a time (the renderer's pace): the wake falls half
  // a frame after the frame is due, so exactly one runs. A front-end may wake
  // more often than asked; the core runs what is due.
  void Frame() {
    front_end.now = (double(frames) + 0.5) / 60;
    screens.Wake(front_end.now);
    ++frames;
  }
  // Block lines of window `w` ("block N" on window 0, "block N on W" else).
  std::size_t Blocks(WindowId w) const {
    std::size_t n = 0;
    for (const std::string& l : log.lines)
      if (l.rfind("block ", 0) == 0 && (w == 0 ? l.find(" on ") == std::string::npos
                                               : l.size() > 4 && l.ends_with(" on " + std::to_string(w))))
        ++n;
    return n;
  }
  LogLines log;
  FakeFrontEnd front_end;
  Screens screens;
  ScreensInspector inspect{screens};
  std::vector<Monitor> monitors;
  std::int64_t frames = 0;
};

}  // namespace tamaro
