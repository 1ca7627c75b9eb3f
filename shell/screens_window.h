// A saver window as the screens core keeps it, for the core and its
// inspector alone: its monitor, whether it can be seen, its canvas and its
// run.
#pragma once

#include "shell/canvas.h"
#include "shell/front_end.h"
#include "shell/visibility.h"
#include "shell/window_run.h"

namespace tamaro {

struct ScreenWindow {
  ScreenWindow(RunOwner& owner, WindowId id, const Monitor& m) : monitor(m), run(owner, id) {}
  Monitor monitor;
  Visibility visibility;
  Canvas canvas;
  WindowRun run;  // after the canvas: the run goes before the picture it draws on
};

}  // namespace tamaro
