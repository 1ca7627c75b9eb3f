#include "shell/saver_session.h"

#include "shell/saver_window_design.h"

namespace tamaro {

// One saver window: its WorkState, its run time and generator on its
// surface, its run and its pacing clock. Its calls on the host go to the
// session (the cursor is one for every window) or the front-end.
class SaverSession::Window : public Host {
 public:
  Window(SaverSession& session, WindowId id, Surface& surface) : session_(session), id_(id) {
    ws.MoveLimit = hint::kMoveLimit;
    Attach(surface);
  }

  // The pen settings belong to the window and outlive a run: a new surface
  // for the window comes with them (the canvas carries them over).
  void Attach(Surface& surface) {
    run_.reset();
    surface_ = &surface;
    surface_->back_colour = form1::kBackColour;
    surface_->fore_colour = form1::kForeColour;
    rt_ = std::make_unique<RunTime>(surface, *this);
    rt_->on_block_start = [this](int block) {
      if (session_.on_block_start) session_.on_block_start(id_, block);
    };
    run_ = std::make_unique<Run>(*rt_);
  }
  void Start() {
    if (run_->running()) rt_->Restarted();
    run_->Start(FormActivate(*rt_, ws));
    clock_.Restart(session_.output_.Now());
  }
  bool running() const { return run_->running(); }
  std::int64_t Tick(double now) {
    if (!run_->running()) return 0;
    const std::int64_t due = clock_.FramesDue(now);
    for (std::int64_t i = 0; i < due; ++i) run_->Resume(pacing::kFrameBudget);
    return due;
  }
  bool RunFrame() { return run_->Resume(pacing::kFrameBudget); }
  Surface& surface() { return *surface_; }
  RunTime& run_time() { return *rt_; }

  WorkState ws;

 private:
  CursorHandle SetCursor(CursorHandle cursor) override { return session_.SetCursor(cursor); }
  void HideLabels() override { session_.output_.HideLabels(id_); }
  std::string TestRequest() override { return session_.output_.TestRequest(); }
  double Now() override { return session_.output_.Now(); }
  std::uint64_t RandomSeed() override { return WindowSeed(session_.output_.RandomSeed(), id_); }

  SaverSession& session_;
  WindowId id_;
  Surface* surface_ = nullptr;
  std::unique_ptr<RunTime> rt_;
  std::unique_ptr<Run> run_;
  PacingClock clock_;
};

SaverSession::SaverSession(SessionOutput& output) : output_(output) {}

SaverSession::~SaverSession() = default;

WindowId SaverSession::AddWindow(Surface& surface) {
  const WindowId id = next_id_++;
  auto& added = windows_[id] = std::make_unique<Window>(*this, id, surface);
  if (shown_ && !hint_up_) added->Start();
  return id;
}

void SaverSession::RemoveWindow(WindowId window) {
  if (!windows_.erase(window)) return;
  if (hint_up_ && hint_window_ == window) {
    output_.CloseHint();
    if (windows_.empty()) {
      hint_up_ = false;
      hint_window_ = -1;
    } else {
      OpenHint(windows_.begin()->first);
    }
  }
}

void SaverSession::ReplaceSurface(WindowId window, Surface& surface) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second->Attach(surface);
  if (shown_ && !hint_up_) it->second->Start();
  if (hint_up_ && hint_window_ == window) {  // the hint stays centred on its monitor
    output_.CloseHint();
    output_.ShowHint(window);
  }
}

void SaverSession::Activated() {
  if (hint_up_) return;
  shown_ = true;
  for (auto& [id, w] : windows_)
    if (!w->running()) w->Start();
}

std::int64_t SaverSession::Tick(double now) {
  if (hint_up_) return 0;
  std::int64_t frames = 0;
  for (auto& [id, w] : windows_) frames += w->Tick(now);
  return frames;
}

bool SaverSession::RunFrame() {
  if (hint_up_) return false;
  bool running = false;
  for (auto& [id, w] : windows_) running = w->RunFrame() || running;
  return running;
}

CursorHandle SaverSession::SetCursor(CursorHandle cursor) {
  const CursorHandle previous = cursor_;
  cursor_ = cursor;
  if ((previous == kNoCursor) != (cursor == kNoCursor)) output_.ShowCursor(cursor != kNoCursor);
  return previous;
}

void SaverSession::KeyDown(WindowId window) {
  auto it = windows_.find(window);
  if (hint_up_ || it == windows_.end()) return;  // the hint is modal
  SetCursor(it->second->ws.SavedCursor);
  OpenHint(window);
}

void SaverSession::MouseMove(WindowId window) {
  // A mouse move makes the system set its cursor again.
  if (cursor_ == kNoCursor) SetCursor(kArrow);
  if (hint_up_ || !windows_.count(window)) return;  // the hint is modal: nothing counts
  if (CountMouseMove(move_count_, hint::kMoveLimit)) OpenHint(window);
}

void SaverSession::HintKeyPress(char32_t character) {
  if (!hint_up_) return;
  switch (HintKeyAction(character)) {
    case HintKey::Nothing: break;
    case HintKey::EndProgram: output_.EndProgram(); break;
    case HintKey::Close: CloseHintAndRestart(); break;
  }
}

void SaverSession::HintTimer() {
  if (hint_up_) CloseHintAndRestart();
}

void SaverSession::Unload() {
  // Form_Unload: the cursor the last ring found comes back.
  for (auto& [id, w] : windows_)
    if (w->ws.SavedCursor != kNoCursor) SetCursor(w->ws.SavedCursor);
}

Rect SaverSession::hint_rect() const {
  auto it = windows_.find(hint_window_);
  if (it == windows_.end()) return Rect{};
  const Surface& s = it->second->surface();
  return HintRect(s.width(), s.height(), s.width() / static_cast<double>(s.Width()));
}

WorkState& SaverSession::state(WindowId window) { return windows_.at(window)->ws; }

RunTime& SaverSession::run_time(WindowId window) { return windows_.at(window)->run_time(); }

void SaverSession::OpenHint(WindowId on) {
  hint_up_ = true;
  hint_window_ = on;
  output_.ShowHint(on);
}

void SaverSession::CloseHintAndRestart() {
  output_.CloseHint();
  // The saver window keeps no copy of its picture: where the hint stood it
  // shows its back colour until the next clear.
  if (auto it = windows_.find(hint_window_); it != windows_.end()) it->second->surface().ClearRect(hint_rect());
  hint_up_ = false;
  hint_window_ = -1;
  move_count_ = 0;
  // The saver windows are active again: every run starts afresh.
  for (auto& [id, w] : windows_) w->Start();
}

}  // namespace tamaro
