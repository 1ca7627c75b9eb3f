/*
 * Looks a window up in the core by its id and reads its visibility or its run, answering false,
 * null or 0 when the core has no such window.
 */
#include "shell/screens_inspector.h"

#include "shell/screens_window.h"

namespace tamaro {

bool ScreensInspector::seen(WindowId id) const {
  const ScreenWindow* window = screens_.Find(id);
  return window && window->visibility.seen();
}

// The pointer leads into the core's own window object, so it must not outlive that window.
const WorkState* ScreensInspector::state(WindowId id) const {
  const ScreenWindow* window = screens_.Find(id);
  return window ? &window->run.work : nullptr;
}

std::uint64_t ScreensInspector::doevents_count(WindowId id) const {
  const ScreenWindow* window = screens_.Find(id);
  return window ? window->run.doevents_count() : 0;
}

std::int64_t ScreensInspector::frames(WindowId id) const {
  const ScreenWindow* window = screens_.Find(id);
  return window ? window->run.frames() : 0;
}

void ScreensInspector::StartTrace(WindowId id, std::ostream* out) {
  if (ScreenWindow* window = screens_.Find(id)) window->run.StartTrace(out);
}

}  // namespace tamaro
