#include "shell/screens.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/pacing.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "shell/command_line.h"
#include "shell/exit_hint.h"
#include "shell/saver_log.h"
#include "shell/saver_window_design.h"
#include "shell/sequencer.h"

namespace tamaro {
namespace {

// The saver's titles are italic: their glyphs lean past the advance that a
// text hook reports, by up to half the line's height. The changed area takes
// the lean in, so that a title's last letter reaches the display whole.
TextHook Leaning(TextHook glyphs) {
  if (!glyphs) return glyphs;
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

std::uint64_t RunSeed(std::optional<std::uint64_t> fixed, std::uint64_t clock, WindowId window, std::uint64_t run) {
  return WindowSeed(fixed ? *fixed + run : clock, window);
}

HintPicture PaintHint(const TextHook& text, const Rect& at, double dpi, double dpr) {
  HintPicture picture;
  picture.width = std::max(1, at.x1 - at.x0);
  picture.height = std::max(1, at.y1 - at.y0);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                        0xFF000000u | hint::kBackColour);
  if (!text) return picture;
  // The label's box at the picture's pixels; the text centred in it, as a
  // centred label draws it. Measured on a scratch picture first.
  const double device_dpi = dpi * dpr;
  const Rect label = HintLabelRect(device_dpi);
  const double pixels_per_point = device_dpi / 72.0;
  std::vector<std::uint32_t> scratch(picture.pixels.size());
  const TextResult measured = text(TextRequest{scratch.data(), picture.width, picture.height, 0, 0, hint::kText,
                                               hint::kTextColour, pixels_per_point});
  const int advance = measured.changed.x1 - measured.changed.x0;
  const int x = label.x0 + (label.x1 - label.x0 - advance) / 2;
  const int y = label.y0 + (label.y1 - label.y0 - measured.line_height) / 2;
  text(TextRequest{picture.pixels.data(), picture.width, picture.height, x, y, hint::kText, hint::kTextColour,
                   pixels_per_point});
  return picture;
}

// One window's run: its WorkState, its run time and generator on the
// window's surface, the resumable run and its pacing clock. The run's clock
// is its frames of work: a run that does no work sees no time pass.
class Screens::Run : public Host {
 public:
  Run(Screens& screens, WindowId id) : screens_(screens), id_(id) { ws.MoveLimit = hint::kMoveLimit; }

  // The pen settings belong to the window and outlive a run: a new surface
  // for the window comes with them (the canvas carries them over).
  void Detach() {
    run_.reset();
    rt_.reset();
  }
  void Attach(Surface& surface) {
    Detach();
    surface.back_colour = form1::kBackColour;
    surface.fore_colour = form1::kForeColour;
    rt_ = std::make_unique<RunTime>(surface, *this);
    rt_->on_block_start = [this](int block) {
      saver_log::Block(id_, block);
      screens_.front_end_.BlockStarted(id_, block);
    };
    rt_->on_block_end = [this](int block) {
      if (!screens_.front_end_.BlockEnded(id_, block)) rt_->RequestStop();
    };
    run_ = std::make_unique<tamaro::Run>(*rt_);
  }
  void Start(double now) {
    if (run_->running()) rt_->Restarted();
    run_->Start(FormActivate(*rt_, ws));
    clock_.Restart(now);
  }
  // The run stood still; it goes on from `now` with no frames to catch up.
  void Continue(double now) { clock_.Restart(now); }
  bool running() const { return run_ && run_->running(); }
  // The frames due at `now`; false when the front-end stopped every run.
  bool RunFrames(double now) {
    if (!running()) return true;
    for (std::int64_t due = clock_.FramesDue(now); due > 0; --due) {
      run_->Resume(pacing::kFrameBudget);
      ++frames_;
      if (!screens_.front_end_.FrameEnded(id_, frames_)) return false;
    }
    return true;
  }
  RunTime& run_time() { return *rt_; }
  std::uint64_t doevents_count() const { return rt_ ? rt_->doevents_count() : 0; }

  WorkState ws;

 private:
  CursorHandle SetCursor(CursorHandle cursor) override { return screens_.SetCursor(cursor); }
  void HideLabels() override { screens_.front_end_.HideLabels(id_); }
  std::string TestRequest() override {
    return screens_.test_request ? screens_.test_request() : std::string(kNoTestRequest);
  }
  double Now() override { return static_cast<double>(frames_) * pacing::kFrameSeconds; }
  // By the seed rule: this window's runs counted from 0.
  std::uint64_t RunSeed() override {
    const std::optional<std::uint64_t> fixed = screens_.fixed_seed;
    return tamaro::RunSeed(fixed, fixed ? 0 : screens_.front_end_.ClockSeed(), id_, runs_seeded_++);
  }

  Screens& screens_;
  WindowId id_;
  std::unique_ptr<RunTime> rt_;
  std::unique_ptr<tamaro::Run> run_;
  PacingClock clock_;
  std::int64_t frames_ = 0;
  std::uint64_t runs_seeded_ = 0;
};

struct Screens::Window {
  Window(Screens& screens, WindowId id, const Monitor& m) : monitor(m), run(screens, id) {}
  Monitor monitor;
  bool seen = true;
  double frame_asked = -1;  // when the frame callback outstanding was asked; -1: none
  Canvas canvas;
  Run run;  // after the canvas: the run goes before the picture it draws on
};

Screens::Screens(FrontEnd& front_end) : front_end_(front_end) {
  // From TAMARO_SEED (a decimal number), so that tests and benchmarks can
  // run the same pictures again.
  if (const char* text = std::getenv("TAMARO_SEED")) fixed_seed = SeedSetting(text);
  saver_log::Start();
}

Screens::~Screens() = default;

void Screens::MonitorsChanged(std::span<const Monitor> monitors) {
  if (monitors.empty()) return;  // a moment with no monitor: the windows wait for the next report
  const std::size_t before = windows_.size();
  std::vector<WindowId> gone;
  for (const auto& [id, window] : windows_) {
    const std::uintptr_t key = window->monitor.key;
    if (std::none_of(monitors.begin(), monitors.end(), [key](const Monitor& m) { return m.key == key; }))
      gone.push_back(id);
  }
  for (WindowId id : gone) Close(id);
  bool added = false;
  for (const Monitor& monitor : monitors) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& entry) { return entry.second->monitor.key == monitor.key; });
    if (it == windows_.end()) {
      Open(monitor);
      added = true;
      continue;
    }
    Window& window = *it->second;
    if (window.monitor == monitor) continue;
    window.monitor = monitor;
    front_end_.PlaceWindow(it->first, monitor);
    Resize(it->first, window);
    saver_log::Screen(monitor.area.x1 - monitor.area.x0, monitor.area.y1 - monitor.area.y0);
    window.canvas.Expose(Rect{0, 0, monitor.width, monitor.height});
    // A fresh run at the new size (after the hint, if it is up; the hint
    // comes up again in the monitor's new middle).
    if (shown_ && !hint_up_) window.run.Start(front_end_.Now());
    if (hint_up_ && hint_window_ == it->first) {
      front_end_.CloseHint(hint_window_);
      ShowHintPicture();
    }
  }
  if (added || !gone.empty() || before == 0) saver_log::Monitors(windows_.size());
  Rewake();
}

void Screens::Open(const Monitor& monitor) {
  const WindowId id = next_id_++;
  front_end_.OpenWindow(id, monitor);
  Window& window = *(windows_[id] = std::make_unique<Window>(*this, id, monitor));
  Resize(id, window);
  if (shown_) {
    front_end_.ShowWindow(id);
    if (!hint_up_) window.run.Start(front_end_.Now());
  }
}

// The run goes before the picture it draws on; the new one draws with the
// window's pen settings.
void Screens::Resize(WindowId id, Window& window) {
  window.run.Detach();
  saver_log::Picture(std::max(1, window.monitor.width), std::max(1, window.monitor.height), window.monitor.dpr);
  window.canvas.Resize(
      window.monitor.width, window.monitor.height, window.monitor.dpi, window.monitor.dpr,
      [this, id](int width, int height) { return front_end_.NewPresenter(id, width, height); },
      Leaning(front_end_.SaverText()));
  window.run.Attach(window.canvas.surface());
}

void Screens::Close(WindowId id) {
  windows_.erase(id);
  front_end_.CloseWindow(id);
  if (hint_up_ && hint_window_ == id) {
    // A hint that stood there comes up again on another window.
    front_end_.CloseHint(id);
    if (windows_.empty()) {
      hint_up_ = false;
      hint_window_ = -1;
      hint_deadline_ = kNoWake;
    } else {
      hint_window_ = windows_.begin()->first;
      ShowHintPicture();
    }
  }
}

Screens::Window* Screens::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

void Screens::Show() {
  if (shown_) return;
  shown_ = true;
  for (const auto& [id, window] : windows_) front_end_.ShowWindow(id);
  if (const WindowId under = UnderPointer(); under >= 0) front_end_.FocusWindow(under);
  if (!hint_up_) {
    frames_.Start(front_end_.Now());
    for (auto& [id, window] : windows_)
      if (!window->run.running()) window->run.Start(front_end_.Now());
  }
  Rewake();
}

double Screens::Wake(double now) {
  wake_asked_ = -1;  // the wake asked for is spent: the next is asked anew
  if (now + WakeGrid::kSlack >= unseen_wake_) unseen_wake_ = now + kUnseenWake;
  SeeFramesLate(now);
  if (hint_up_) {
    if (now + WakeGrid::kSlack >= hint_deadline_) CloseHintAndRestart();
  } else if (shown_ && !stopped_) {
    frames_.After(now);
    RunFrames(now);
  }
  Rewake();
  return wake_at_;
}

// A window nobody sees is left out: it runs no frame and presents nothing,
// and a display that holds its last picture holds no other window's frames.
void Screens::RunFrames(double now) {
  for (auto& [id, window] : windows_)
    if (window->seen && window->canvas.Busy()) return;
  for (auto& [id, window] : windows_) {
    if (window->seen && !window->run.RunFrames(now)) {
      stopped_ = true;
      break;
    }
  }
  for (auto& [id, window] : windows_)
    if (window->seen) window->canvas.Present();
}

void Screens::SeeFramesLate(double now) {
  for (auto& [id, window] : windows_)
    if (window->seen && window->frame_asked >= 0 && now - window->frame_asked > kUnseenAfter) Seen(id, false);
}

void Screens::Seen(WindowId id, bool seen) {
  Window* window = Find(id);
  if (!window || window->seen == seen) return;
  window->seen = seen;
  saver_log::Seen(id, seen);
  // The slow wake comes kUnseenWake after the first window went unseen, or
  // after the last slow wake.
  if (const double now = front_end_.Now(); !seen && (unseen_wake_ >= kNoWake || unseen_wake_ <= now))
    unseen_wake_ = now + kUnseenWake;
  if (seen) {
    window->frame_asked = -1;
    window->run.Continue(front_end_.Now());
    if (shown_ && !hint_up_ && wake_at_ >= kNoWake) frames_.Start(front_end_.Now());
  }
  Rewake();
}

void Screens::FrameAsked(WindowId id) {
  if (Window* window = Find(id); window && window->frame_asked < 0) window->frame_asked = front_end_.Now();
}

void Screens::FrameShown(WindowId id) {
  Window* window = Find(id);
  if (!window) return;
  window->frame_asked = -1;
  Seen(id, true);
}

bool Screens::seen(WindowId id) const {
  const Window* window = Find(id);
  return window && window->seen;
}

// Departure: the hint is modal by these rules, not by the window system's.
// The saver windows go on reporting their input while it is up; nothing
// counts, but a move shows the cursor again (as the system sets it on every
// move), and a key is the hint's.
void Screens::KeyDown(char32_t character) {
  if (hint_up_) {
    // The hint has not taken the keyboard yet: the key is its own.
    HintKey(character);
    return;
  }
  const WindowId under = UnderPointer();
  Window* window = Find(under);
  if (!window) return;
  SetCursor(window->run.ws.SavedCursor);
  OpenHint(under);
  Rewake();
}

void Screens::PointerMove(WindowId window) {
  // A mouse move makes the system set its cursor again.
  if (cursor_ == kNoCursor) SetCursor(kArrow);
  if (hint_up_ || !Find(window)) return;  // the hint is modal: nothing counts
  if (CountMouseMove(move_count_, hint::kMoveLimit)) {
    OpenHint(window);
    Rewake();
  }
}

void Screens::HintKey(char32_t character) {
  if (!hint_up_) return;
  switch (HintKeyAction(character)) {
    case HintKey::Nothing: break;
    case HintKey::EndProgram:
      saver_log::End();
      front_end_.EndProgram();
      return;
    case HintKey::Close: CloseHintAndRestart(); break;
  }
  Rewake();
}

// Over the hint nothing counts, but the system sets its cursor again.
void Screens::HintPointerMove() {
  if (cursor_ == kNoCursor) SetCursor(kArrow);
}

void Screens::Expose(WindowId window, const Rect& area) {
  if (Window* w = Find(window)) w->canvas.Expose(area);
}

void Screens::Closed() {
  // Form_Unload: the cursor the last ring found comes back.
  for (auto& [id, window] : windows_)
    if (window->run.ws.SavedCursor != kNoCursor) SetCursor(window->run.ws.SavedCursor);
  front_end_.EndProgram();
}

void Screens::InputHeld(bool held) {
  if (input_held_ == held) return;
  input_held_ = held;
  saver_log::InputHeld(held);
}

void Screens::PresentingBy(PresentPath path, std::string_view why) {
  if (path_ == path && path_why_ == why) return;
  path_ = path;
  path_why_ = std::string(why);
  switch (path) {
    case PresentPath::SharedMemory: saver_log::PresenterShared(); break;
    case PresentPath::LayerShell: saver_log::PresenterLayerShell(); break;
    case PresentPath::XdgShell: saver_log::PresenterXdgShell(); break;
    case PresentPath::Toolkit: saver_log::PresenterToolkit(why); break;
  }
}

WindowId Screens::UnderPointer() const {
  if (windows_.empty()) return -1;
  const Point pointer = front_end_.Pointer();
  for (const auto& [id, window] : windows_)
    if (Inside(window->monitor.area, pointer)) return id;
  for (const auto& [id, window] : windows_)
    if (window->monitor.primary) return id;
  return windows_.begin()->first;
}

const Surface* Screens::surface(WindowId window) const {
  const Window* w = Find(window);
  return w ? &w->canvas.surface() : nullptr;
}

Rect Screens::hint_rect() const {
  const Window* window = Find(hint_window_);
  if (!window) return Rect{};
  const Surface& s = window->canvas.surface();
  return HintRect(s.width(), s.height(), s.width() / static_cast<double>(s.Width()));
}

const WorkState* Screens::state(WindowId window) const {
  const Window* w = Find(window);
  return w ? &w->run.ws : nullptr;
}

void Screens::StartTrace(WindowId window, std::ostream* out) {
  if (Window* w = Find(window)) w->run.run_time().StartTrace(out);
}

std::uint64_t Screens::doevents_count(WindowId window) const {
  const Window* w = Find(window);
  return w ? w->run.doevents_count() : 0;
}

CursorHandle Screens::SetCursor(CursorHandle cursor) {
  const CursorHandle previous = cursor_;
  cursor_ = cursor;
  if ((previous == kNoCursor) != (cursor == kNoCursor)) {
    saver_log::Cursor(cursor != kNoCursor);
    front_end_.ShowCursor(cursor != kNoCursor);
  }
  return previous;
}

// The hint's time runs from the moment it is shown, to the millisecond.
void Screens::OpenHint(WindowId on) {
  hint_up_ = true;
  hint_window_ = on;
  hint_deadline_ = front_end_.Now() + hint::kTimerMilliseconds / 1000.0;
  saver_log::HintShown();
  ShowHintPicture();
}

void Screens::ShowHintPicture() {
  Window* window = Find(hint_window_);
  if (!window) return;
  const Rect at = hint_rect();
  front_end_.ShowHint(hint_window_, at, PaintHint(front_end_.HintText(), at, window->monitor.dpi, window->monitor.dpr));
}

void Screens::CloseHintAndRestart() {
  saver_log::HintClosed();
  front_end_.CloseHint(hint_window_);
  // The saver window keeps no copy of its picture: where the hint stood it
  // shows its back colour until the next clear.
  if (Window* window = Find(hint_window_)) window->canvas.surface().ClearRect(hint_rect());
  hint_up_ = false;
  hint_window_ = -1;
  hint_deadline_ = kNoWake;
  move_count_ = 0;
  // The saver windows are active again: every run starts afresh.
  if (!shown_) return;
  frames_.Start(front_end_.Now());
  for (auto& [id, window] : windows_) window->run.Start(front_end_.Now());
}

void Screens::Rewake() {
  const bool any_seen = std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return w.second->seen; });
  const bool any_unseen = std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return !w.second->seen; });
  if (hint_up_)
    wake_at_ = hint_deadline_;
  else if (shown_ && !stopped_ && any_seen)
    wake_at_ = frames_.next();
  else
    wake_at_ = kNoWake;
  // Nobody sees some window: a slow wake, for a front-end that asks its
  // display at its wakes whether the monitor is on again.
  if (shown_ && any_unseen && wake_while_unseen) wake_at_ = std::min(wake_at_, unseen_wake_);
  if (wake_at_ == wake_asked_) return;
  wake_asked_ = wake_at_;
  front_end_.WakeAt(wake_at_);
}

}  // namespace tamaro
