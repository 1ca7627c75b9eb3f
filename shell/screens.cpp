#include "shell/screens.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "shell/command_line.h"
#include "shell/saver_log.h"

namespace tamaro {
namespace {

// The saver's titles are italic: their glyphs lean past the advance that a
// text hook reports, by up to half the line's height. The changed area takes
// the lean in, so that a title's last letter reaches the display whole.
TextHook Leaning(TextHook glyphs) {
  return [glyphs = std::move(glyphs)](const TextRequest& request) {
    TextResult result = glyphs(request);
    if (!result.changed.empty()) result.changed.x1 += result.line_height / 2;
    return result;
  };
}

bool Inside(const Rect& r, Point p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

}  // namespace

std::vector<Rect> HeadsLeftOver(std::span<const Rect> monitors, std::span<const Rect> heads) {
  std::vector<Rect> left;
  for (const Rect& head : heads) {
    if (head.empty()) continue;
    const bool overlapped = std::any_of(monitors.begin(), monitors.end(), [&](const Rect& m) {
      return m.x0 < head.x1 && head.x0 < m.x1 && m.y0 < head.y1 && head.y0 < m.y1;
    });
    const bool seen = std::find(left.begin(), left.end(), head) != left.end();
    if (!overlapped && !seen) left.push_back(head);
  }
  return left;
}

Screens::Screens(FrontEnd& front_end) : front_end_(front_end), session_(static_cast<SessionOutput&>(*this)) {
  session_.on_block_start = [](WindowId window, int block) { saver_log::Block(window, block); };
}

Screens::~Screens() = default;

void Screens::MonitorsChanged(std::span<const Monitor> monitors) {
  if (monitors.empty()) return;  // a moment with no monitor: the windows wait for the next report
  const std::size_t before = windows_.size();
  std::vector<WindowId> gone;
  for (const auto& entry : windows_) {
    const std::uintptr_t key = entry.second.monitor.key;
    if (std::none_of(monitors.begin(), monitors.end(), [key](const Monitor& m) { return m.key == key; }))
      gone.push_back(entry.first);
  }
  for (WindowId id : gone) Close(id);
  bool added = false;
  for (const Monitor& monitor : monitors) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& entry) { return entry.second.monitor.key == monitor.key; });
    if (it == windows_.end()) {
      Open(monitor);
      added = true;
    } else if (!(it->second.monitor == monitor)) {
      it->second.monitor = monitor;
      front_end_.PlaceWindow(it->first, monitor);
      Resize(it->first, it->second);
      session_.ReplaceSurface(it->first, it->second.canvas.surface());
      saver_log::Screen(monitor.area.x1 - monitor.area.x0, monitor.area.y1 - monitor.area.y0);
      it->second.canvas.Expose(Rect{0, 0, monitor.width, monitor.height});
    }
  }
  if (added || !gone.empty() || before == 0) saver_log::Monitors(windows_.size());
}

void Screens::Open(const Monitor& monitor) {
  const WindowId id = session_.next_window();
  front_end_.OpenWindow(id, monitor);
  Window& window = windows_[id];
  window.monitor = monitor;
  Resize(id, window);
  session_.AddWindow(window.canvas.surface());
  if (shown_) front_end_.ShowWindow(id);
}

void Screens::Resize(WindowId id, Window& window) {
  window.canvas.Resize(
      window.monitor.width, window.monitor.height, window.monitor.dpi, window.monitor.dpr,
      [this, id](int width, int height) { return front_end_.NewPresenter(id, width, height); },
      Leaning(front_end_.SaverText()));
}

void Screens::Close(WindowId id) {
  session_.RemoveWindow(id);  // the run goes before the picture it draws on
  windows_.erase(id);
  front_end_.CloseWindow(id);
}

void Screens::Show() {
  if (shown_) return;
  shown_ = true;
  for (const auto& [id, window] : windows_) front_end_.ShowWindow(id);
  if (const WindowId under = UnderPointer(); under >= 0) front_end_.FocusWindow(under);
  session_.Activated();
}

void Screens::Tick(double now) {
  for (auto& [id, window] : windows_)
    if (window.canvas.Busy()) return;
  session_.Tick(now);
  for (auto& [id, window] : windows_) window.canvas.Present();
}

// Departure: the hint is modal by these rules, not by the window system's.
// The saver windows go on reporting their input while it is up; nothing
// counts, but a move shows the cursor again (as the system sets it on every
// move), and a key is the hint's.
void Screens::KeyDown(WindowId window, char32_t character) {
  if (session_.hint_up()) {
    // The hint has not taken the keyboard yet: the key is its own.
    session_.HintKeyPress(character);
    return;
  }
  const WindowId under = UnderPointer();
  session_.KeyDown(under >= 0 ? under : window);
}

void Screens::PointerMove(WindowId window) { session_.MouseMove(window); }

void Screens::HintKey(char32_t character) { session_.HintKeyPress(character); }

// Over the hint nothing counts, but the system sets its cursor again.
void Screens::HintPointerMove() { session_.MouseMove(session_.hint_window()); }

void Screens::HintTimer() { session_.HintTimer(); }

void Screens::Expose(WindowId window, const Rect& area) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.canvas.Expose(area);
}

void Screens::Closed() {
  session_.Unload();
  front_end_.EndProgram();
}

WindowId Screens::UnderPointer() const {
  if (windows_.empty()) return -1;
  const Point pointer = front_end_.Pointer();
  for (const auto& [id, window] : windows_)
    if (Inside(window.monitor.area, pointer)) return id;
  for (const auto& [id, window] : windows_)
    if (window.monitor.primary) return id;
  return windows_.begin()->first;
}

const Surface* Screens::surface(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second.canvas.surface();
}

void Screens::ShowCursor(bool visible) {
  saver_log::Cursor(visible);
  front_end_.ShowCursor(visible);
}

void Screens::ShowHint(WindowId on) {
  saver_log::HintShown();
  front_end_.ShowHint(on, session_.hint_rect());
}

void Screens::CloseHint() {
  saver_log::HintClosed();
  front_end_.CloseHint(session_.hint_window());
}

void Screens::EndProgram() {
  saver_log::End();
  front_end_.EndProgram();
}

void Screens::HideLabels(WindowId window) { front_end_.HideLabels(window); }

std::string Screens::TestRequest() { return test_request ? test_request() : std::string(kNoTestRequest); }

double Screens::Now() { return front_end_.Now(); }

// From the clock, or from TAMARO_SEED (a decimal number), so that tests and
// benchmarks can run the same pictures again.
std::uint64_t Screens::RandomSeed() {
  if (const char* text = std::getenv("TAMARO_SEED"))
    if (const auto seed = SeedSetting(text)) return *seed;
  return front_end_.ClockSeed();
}

}  // namespace tamaro
