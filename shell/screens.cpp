#include "shell/screens.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/test_request.h"
#include "shell/command_line.h"
#include "shell/exit_hint.h"
#include "shell/saver_log.h"
#include "shell/screens_window.h"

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

Screens::Screens(FrontEnd& front_end, ScreensSettings settings)
    : front_end_(front_end), settings_(std::move(settings)) {
  if (!settings_.fixed_seed)
    if (const char* text = std::getenv("TAMARO_SEED")) settings_.fixed_seed = SeedSetting(text);
  if (!settings_.clock_seed) settings_.clock_seed = MachineSeed;
  if (!settings_.lock_secret.empty()) lock_.emplace(settings_.lock_secret);
  saver_log::Start();
}

Screens::~Screens() = default;

void Screens::MonitorsChanged(std::span<const Monitor> monitors, double now) {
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
      Open(monitor, now);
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
    if (shown_ && !hint_.up()) window.run.Start(now);
    if (hint_.up() && hint_.window() == it->first) {
      front_end_.CloseHint(hint_.window());
      ShowHintPicture();
    }
  }
  if (added || !gone.empty() || before == 0) saver_log::Monitors(windows_.size());
  Rewake();
}

void Screens::Open(const Monitor& monitor, double now) {
  const WindowId id = next_id_++;
  front_end_.OpenWindow(id, monitor);
  Window& window = *(windows_[id] = std::make_unique<Window>(static_cast<RunOwner&>(*this), id, monitor));
  Resize(id, window);
  if (shown_) {
    front_end_.ShowWindow(id);
    if (!hint_.up()) window.run.Start(now);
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
      Leaning(front_end_.SaverText()), [this](double) { Rewake(); });
  window.run.Attach(window.canvas.surface());
}

void Screens::Close(WindowId id) {
  windows_.erase(id);
  front_end_.CloseWindow(id);
  if (hint_.up() && hint_.window() == id) {
    // A hint that stood there comes up again on another window.
    front_end_.CloseHint(id);
    hint_.MoveTo(windows_.empty() ? -1 : windows_.begin()->first);
    if (hint_.up()) ShowHintPicture();
  }
}

Screens::Window* Screens::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

void Screens::Show(Point pointer, double now) {
  if (shown_) return;
  shown_ = true;
  for (const auto& [id, window] : windows_) front_end_.ShowWindow(id);
  if (const WindowId under = UnderPointer(pointer); under >= 0) front_end_.FocusWindow(under);
  if (!hint_.up()) {
    wake_grid_.Start(now);
    for (auto& [id, window] : windows_)
      if (!window->run.running()) window->run.Start(now);
  }
  Rewake();
}

// What the wake changes (a late window found unseen, a picture reported
// taken, a look's answer) asks for no wake of its own: the next is asked
// once, at the end.
void Screens::Wake(double now) {
  wake_asked_ = -1;  // the wake the front-end held is spent: the next is asked anew
  waking_ = true;
  FindLateWindows(now);
  if (hint_.up()) {
    // The lock's prompt closes on its time only while it holds no text.
    if (hint_.TimeUp(now) && lock_ && (!lock_->empty() || lock_->checking()))
      hint_.Extend(now);
    else if (hint_.TimeUp(now))
      CloseHintAndRestart(now);
  } else if (shown_ && !stopped_) {
    wake_grid_.After(now);
    RunFrames(now);
  }
  Look(now);
  waking_ = false;
  Rewake();
}

// The looks due, while the saver shows: the input at every wake, the power
// on its period.
void Screens::Look(double now) {
  if (!shown_) return;
  if (settings_.looks.input) front_end_.LookAtInput(settings_.looks.InputAsksDisplay(now));
  if (settings_.looks.TakePower(now)) front_end_.LookAtPower();
}

// A window nobody sees is left out: it runs no frame and presents nothing,
// and a display that holds its last picture holds no other window's frames.
// While a display reads a picture, the frames wait for its report that it
// took it.
void Screens::RunFrames(double now) {
  if (FramesHeld()) return;
  for (auto& [id, window] : windows_) {
    if (window->visibility.seen() && !window->run.RunFrames(now)) {
      stopped_ = true;
      break;
    }
  }
  for (auto& [id, window] : windows_)
    if (window->visibility.seen()) window->canvas.Present();
}

void Screens::FindLateWindows(double now) {
  for (auto& [id, window] : windows_)
    if (window->visibility.Late(now)) Seen(id, false, now);
}

void Screens::Seen(WindowId id, bool seen, double now) {
  Window* window = Find(id);
  if (!window || !window->visibility.Set(seen)) return;
  saver_log::Seen(id, seen);
  if (seen) {
    window->run.Continue(now);
    if (shown_ && !hint_.up() && wake_at_ >= kNoWake) wake_grid_.Start(now);
  }
  Rewake();
}

void Screens::FrameAsked(WindowId id, double now) {
  if (Window* window = Find(id)) window->visibility.FrameAsked(now);
}

void Screens::FrameCame(WindowId id, double now) {
  Window* window = Find(id);
  if (!window) return;
  window->visibility.FrameCame();
  Seen(id, true, now);
}

// Departure: the hint is modal by these rules, not by the window system's.
// The saver windows go on reporting their input while it is up; nothing
// counts, but a move shows the cursor again (as the system sets it on every
// move), and a key is the hint's.
void Screens::KeyOnSaver(const KeyPress& key) {
  if (stopped_) return;
  if (hint_.up()) {
    // The hint has not taken the keyboard yet: the key is its own.
    KeyOnHint(key);
    return;
  }
  const WindowId under = UnderPointer(key.pointer);
  Window* window = Find(under);
  if (!window) return;
  SetCursor(window->run.work.SavedCursor);
  OpenHint(under, key.now);
  // The lock's prompt takes the key that brought it, but for Escape: the
  // password's first character is not lost.
  if (lock_ && key.character != 27) {
    KeyOnHint(key);
    return;
  }
  Rewake();
}

void Screens::PointerOnSaver(const PointerMotion& motion) {
  if (stopped_) return;
  // A mouse move makes the system set its cursor again.
  if (cursor_ == kNoCursor) SetCursor(kArrow);
  if (!Find(motion.window)) return;
  if (hint_.CountMove()) {  // none counts while the hint is up: it is modal
    OpenHint(motion.window, motion.now);
    Rewake();
  }
}

void Screens::KeyOnHint(const KeyPress& key) {
  if (!hint_.up() || stopped_) return;
  if (lock_) {
    switch (lock_->Key(key.character)) {
      case LockPrompt::Answer::Nothing: break;
      case LockPrompt::Answer::Changed:
        hint_.Extend(key.now);
        ShowHintPicture();
        break;
      case LockPrompt::Answer::Check:
        hint_.Extend(key.now);
        ShowHintPicture();
        front_end_.CheckPassword(lock_->typed());
        break;
      case LockPrompt::Answer::Close: CloseHintAndRestart(key.now); break;
    }
    Rewake();
    return;
  }
  switch (HintKeyAction(key.character)) {
    case HintKeyAnswer::Nothing: break;
    case HintKeyAnswer::EndProgram:
      saver_log::End();
      front_end_.EndProgram();
      return;
    case HintKeyAnswer::Close: CloseHintAndRestart(key.now); break;
  }
  Rewake();
}

// Over the hint nothing counts, but the system sets its cursor again.
void Screens::PointerOnHint(const PointerMotion&) {
  if (!stopped_ && cursor_ == kNoCursor) SetCursor(kArrow);
}

void Screens::Expose(WindowId window, const Rect& area) {
  if (Window* w = Find(window)) w->canvas.Expose(area);
}

void Screens::Closed() {
  if (lock_) return;  // a lock ends by its password only
  // Form_Unload: the cursor the last ring found comes back.
  for (auto& [id, window] : windows_)
    if (window->run.work.SavedCursor != kNoCursor) SetCursor(window->run.work.SavedCursor);
  front_end_.EndProgram();
}

void Screens::PasswordChecked(bool right, double now) {
  if (!lock_ || !lock_->checking()) return;
  lock_->Checked(right);
  if (right) {
    saver_log::Unlocked();
    front_end_.Unlock();
    return;
  }
  saver_log::PasswordWrong(++wrong_passwords_);
  if (hint_.up()) {
    hint_.Extend(now);
    ShowHintPicture();
  }
  Rewake();
}

void Screens::CapsLock(bool on) {
  if (!lock_) return;
  lock_->set_caps_lock(on);
  if (hint_.up()) ShowHintPicture();
}

void Screens::InputHeld(bool held, double now) {
  settings_.looks.InputAnswered(now);
  if (input_held_ == held) return;
  input_held_ = held;
  saver_log::InputHeld(held);
}

WindowId Screens::UnderPointer(Point pointer) const {
  if (windows_.empty()) return -1;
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
  const Window* window = Find(hint_.window());
  if (!window) return Rect{};
  const Surface& s = window->canvas.surface();
  return HintRect(s.width(), s.height(), s.width() / static_cast<double>(s.Width()));
}

std::string Screens::TestRequest() {
  return settings_.test_request ? settings_.test_request() : std::string(kNoTestRequest);
}

// By the seed rule: each window's runs counted from 0.
std::uint64_t Screens::SeedFor(WindowId window, std::uint64_t run) {
  const auto& fixed = settings_.fixed_seed;
  return SeedByRule(fixed, fixed ? 0 : settings_.clock_seed(), window, run);
}

void Screens::BlockStarted(WindowId window, int block) {
  saver_log::Block(window, block);
  if (settings_.block_watch) settings_.block_watch->BlockStarted(window, block);
}

bool Screens::BlockEnded(WindowId window, int block) {
  return !settings_.block_watch || settings_.block_watch->BlockEnded(window, block);
}

// The stop frame: window 0's frames are the ones counted.
bool Screens::FrameEnded(WindowId window, std::int64_t frame) {
  return window != 0 || settings_.stop_frame <= 0 || frame < settings_.stop_frame;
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

void Screens::OpenHint(WindowId on, double now) {
  hint_.Open(on, now);
  saver_log::HintShown();
  ShowHintPicture();
}

void Screens::ShowHintPicture() {
  Window* window = Find(hint_.window());
  if (!window) return;
  const Rect at = hint_rect();
  const std::string label = lock_ ? lock_->Label() : std::string(hint::kText);
  front_end_.ShowHint(hint_.window(), at,
                      PaintHint(front_end_.HintText(), at, window->monitor.dpi, window->monitor.dpr, label));
}

void Screens::CloseHintAndRestart(double now) {
  saver_log::HintClosed();
  front_end_.CloseHint(hint_.window());
  // The saver window keeps no copy of its picture: where the hint stood it
  // shows its back colour until the next clear.
  if (Window* window = Find(hint_.window())) window->canvas.surface().ClearRect(hint_rect());
  hint_.Close();
  if (lock_ && !lock_->checking()) lock_->Clear();
  // The saver windows are active again: every run starts afresh.
  if (!shown_) return;
  wake_grid_.Start(now);
  for (auto& [id, window] : windows_) window->run.Start(now);
}

bool Screens::FramesHeld() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& w) { return w.second->visibility.seen() && w.second->canvas.held(); });
}

// While the frames wait for a display, the core still wakes for what does
// not wait with them: a window whose frame callback is late (its display
// may hold its picture for good), and the input look's question.
double Screens::HeldWake() const {
  double at = settings_.looks.input ? settings_.looks.input_at() : kNoWake;
  for (const auto& [id, window] : windows_) at = std::min(at, window->visibility.late_at());
  return at;
}

void Screens::Rewake() {
  if (waking_) return;
  const bool any_seen =
      std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return w.second->visibility.seen(); });
  const bool any_unseen =
      std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return !w.second->visibility.seen(); });
  if (hint_.up())
    wake_at_ = hint_.deadline();
  else if (shown_ && !stopped_ && any_seen && !FramesHeld())
    wake_at_ = wake_grid_.next();
  else if (shown_ && !stopped_ && any_seen)
    wake_at_ = HeldWake();
  else
    wake_at_ = kNoWake;
  // Nobody sees some window: the power look's wake, for a front-end that
  // asks its display whether the monitor is on again.
  if (shown_ && any_unseen && settings_.looks.power) wake_at_ = std::min(wake_at_, settings_.looks.power_at());
  if (wake_at_ == wake_asked_) return;
  wake_asked_ = wake_at_;
  front_end_.WakeAt(wake_at_);
}

}  // namespace tamaro
