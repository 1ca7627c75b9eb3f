#include "platform/wayland/wayland_saver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <wayland-client.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "shell/saver_log.h"


namespace tamaro::wayland {
namespace {

const ext_session_lock_v1_listener kLockListener{
    [](void* data, ext_session_lock_v1*) { static_cast<WaylandSaver*>(data)->Locked(); },
    [](void* data, ext_session_lock_v1*) { static_cast<WaylandSaver*>(data)->LockFinished(); }};

}  // namespace

std::unique_ptr<WaylandSaver> WaylandSaver::Open(linux_env::EventLoop& loop, Fonts fonts,
                                                 std::function<std::string()> test_request, std::string& why,
                                                 const LockMode* lock) {
  std::unique_ptr<Connection> connection = Connection::Open(why);
  if (!connection) return nullptr;
  std::unique_ptr<WaylandSaver> saver(new WaylandSaver(loop, std::move(connection), std::move(fonts)));
  Connection& c = *saver->connection_;
  const bool answers = c.Start(
      {[s = saver.get()](wl_registry* r, std::uint32_t name, std::string_view what, std::uint32_t version) {
         return s->outputs_.OnGlobal(r, name, what, version);
       },
       [s = saver.get()](wl_registry* r, std::uint32_t name, std::string_view what, std::uint32_t version) {
         return s->seat_.OnGlobal(r, name, what, version);
       }},
      [s = saver.get()](std::uint32_t name) { s->outputs_.OnGlobalRemove(name); });
  if (!answers) {
    why = "the Wayland display does not answer";
    return nullptr;
  }
  if (lock && !c.lock_manager) {
    why = "the compositor offers no session lock (ext-session-lock-v1)";
    return nullptr;
  }
  if (!c.layer_shell && !c.wm_base && !lock) {
    why = "the compositor offers neither the layer shell nor xdg-shell";
    return nullptr;
  }
  if (!c.compositor || !c.shm || !c.subcompositor) {
    why = "the compositor lacks shared memory or sub-surfaces";
    return nullptr;
  }
  loop.Add(c.source());
  ScreensSettings settings;
  settings.test_request = std::move(test_request);
  if (lock) {
    // The session is locked from here on, whatever becomes of this program:
    // the compositor shows nothing of the desktop again until the lock's
    // own unlock.
    saver->lock_ = ext_session_lock_manager_v1_lock(c.lock_manager);
    ext_session_lock_v1_add_listener(saver->lock_, &kLockListener, saver.get());
    saver->check_ = lock->check;
    saver->check_->answered = [s = saver.get()](bool right) { s->screens_->PasswordChecked(right, SteadySeconds()); };
    loop.Add(*saver->check_);
    settings.lock_secret = lock->secret;
  }
  saver->screens_ = std::make_unique<Screens>(static_cast<FrontEnd&>(*saver), std::move(settings));
  if (!lock) saver_log::PresentingLog().Report(c.layer_shell ? PresentPath::LayerShell : PresentPath::XdgShell);
  saver->started_ = true;  // the outputs as they stand once they have said everything
  saver->ReportMonitors();
  return saver;
}

WaylandSaver::WaylandSaver(linux_env::EventLoop& loop, std::unique_ptr<Connection> connection, Fonts fonts)
    : loop_(loop), connection_(std::move(connection)), seat_(*connection_), fonts_(std::move(fonts)) {
  outputs_.changed = [this] { ReportMonitors(); };
  window_events_.configured = [this](Window& w, std::uint32_t width, std::uint32_t height) {
    Configured(w, width, height);
  };
  window_events_.preferred_scale = [this](Window& w, std::uint32_t scale120) { PreferredScale(w, scale120); };
  window_events_.closed = [this](Window&) { screens_->Closed(); };
  seat_.keyboard_entered = [this](wl_surface* surface) {
    if (screens_ && FindBySurface(surface)) screens_->InputHeld(true, SteadySeconds());
  };
  seat_.keyboard_left = [this] {
    if (screens_) screens_->InputHeld(false, SteadySeconds());
  };
  seat_.key = [this](char32_t character) {
    if (!screens_) return;
    const Window* w = FindBySurface(seat_.keyboard_focus());
    screens_->KeyOnSaver(KeyPress{w ? w->id : -1, character, Pointer(), SteadySeconds()});
  };
  seat_.pointer_moved = [this](wl_surface* surface) { PointerMoved(surface); };
  seat_.caps_lock = [this](bool on) {
    if (screens_) screens_->CapsLock(on);
  };
  loop_.due = [this](double now) { screens_->Wake(now); };
}

// Every object of the connection goes before it: the canvases (and their
// buffers) first, then the hint, the windows' surfaces, the seat and the
// outputs (members), and the globals with the connection.
WaylandSaver::~WaylandSaver() {
  loop_.due = nullptr;
  if (check_) {
    check_->Wait();  // the check reads the core's memory until it answers
    check_->answered = nullptr;
  }
  // A lock still held stays: the compositor keeps the session locked after
  // this program (the proxy goes on this side only).
  if (lock_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_));
  screens_.reset();
  hint_.reset();
  windows_.clear();
}

void WaylandSaver::ReportMonitors() {
  if (started_ && screens_) screens_->MonitorsChanged(outputs_.Monitors(connection_->fractional()), SteadySeconds());
}

// A commit of a picture asks for a frame callback (while none is
// outstanding): the core hears when one is asked and when it comes, and
// decides from that whether anybody sees the window.
void WaylandSaver::OpenWindow(WindowId window, const Monitor& monitor) {
  auto& made = windows_[window] = std::make_unique<Window>(*connection_, window, monitor, window_events_);
  made->state.frame_asked = [this, window] { screens_->FrameAsked(window, SteadySeconds()); };
  made->state.frame_came = [this, window] { screens_->FrameCame(window, SteadySeconds()); };
}

void WaylandSaver::PlaceWindow(WindowId window, const Monitor& monitor) {
  if (Window* w = Find(window)) w->monitor = monitor;
}

void WaylandSaver::CloseWindow(WindowId window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  if (hint_ && hint_->on() == window) hint_.reset();
  seat_.Forget(it->second->state.surface);
  windows_.erase(it);
}

void WaylandSaver::ShowWindow(WindowId window) {
  Window* w = Find(window);
  if (!w) return;
  if (Output* output = outputs_.Find(w->output_name)) w->Show(output->output, seat_.seat(), lock_);
}

// Keys go to the window that has the keyboard; the core knows what they do.
void WaylandSaver::FocusWindow(WindowId) {}

// The size the compositor gives the surface is the output's, in surface
// units. Where it differs from what the output said, it holds: the window
// gets a fresh run at that size.
void WaylandSaver::Configured(Window& window, std::uint32_t width, std::uint32_t height) {
  const bool first = !window.state.configured;
  window.state.configured = true;
  const Rect& area = window.monitor.area;
  Output* output = outputs_.Find(window.output_name);
  if (output && width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF &&
      (static_cast<int>(width) != area.x1 - area.x0 || static_cast<int>(height) != area.y1 - area.y0)) {
    output->configured_width = static_cast<int>(width);
    output->configured_height = static_cast<int>(height);
    ReportMonitors();  // a new presenter, which shows the whole picture once it can
  }
  if (first) {
    screens_->Expose(window.id, Rect{0, 0, window.monitor.width, window.monitor.height});
  } else if (window.state.presenter) {
    window.state.presenter->SendWaiting();
    wl_surface_commit(window.state.surface);
  }
}

// The compositor asks for a fractional scale (in 120ths) for the output the
// surface is on: the output's monitors get it, and the window a fresh run
// at its new size in pixels where that differs. What it asks before the
// surface is on its output (KWin: 1) is no output's.
void WaylandSaver::PreferredScale(Window& window, std::uint32_t scale120) {
  if (!window.state.configured) return;
  Output* output = outputs_.Find(window.output_name);
  if (!output || scale120 == 0 || scale120 > 16 * 120 || output->scale120 == scale120) return;
  output->scale120 = scale120;
  ReportMonitors();
}

std::unique_ptr<Presenter> WaylandSaver::NewPresenter(WindowId window, int width, int height) {
  Window& w = *windows_.at(window);
  w.ApplyScale();
  return std::make_unique<WaylandShmPresenter>(w.state, connection_->shm, width, height);
}

void WaylandSaver::Show() { screens_->Show(Pointer(), SteadySeconds()); }

void WaylandSaver::WakeAt(double at) { loop_.WakeAt(at); }

// The saver's surface keeps the keyboard; the core treats its keys as the
// hint's while the hint is up.
void WaylandSaver::ShowHint(WindowId on, const Rect& at, const HintPicture& picture) {
  hint_.reset();
  Window* w = Find(on);
  if (!w) return;
  auto hint = std::make_unique<HintSurface>(*connection_, *w, at, picture);
  if (hint->ok()) hint_ = std::move(hint);
}

void WaylandSaver::CloseHint(WindowId on) {
  hint_.reset();
  if (Window* w = Find(on)) wl_surface_commit(w->state.surface);
}

void WaylandSaver::PointerMoved(wl_surface* surface) {
  if (!screens_) return;
  const PointerMotion motion{-1, Pointer(), SteadySeconds()};
  if (hint_ && surface == hint_->surface()) {
    screens_->PointerOnHint(PointerMotion{hint_->on(), motion.pointer, motion.now});
    return;
  }
  if (Window* w = FindBySurface(surface)) screens_->PointerOnSaver(PointerMotion{w->id, motion.pointer, motion.now});
}

// The pointer's place on the desktop: its output's place and where it is
// on our surface there (or on the hint, at its place in that surface).
Point WaylandSaver::Pointer() {
  double x = 0, y = 0;
  if (seat_.pointer_at(x, y)) {
    const bool on_hint = hint_ && seat_.pointer_focus() == hint_->surface();
    if (const Window* w = on_hint ? Find(hint_->on()) : FindBySurface(seat_.pointer_focus())) {
      return Point{w->monitor.area.x0 + static_cast<int>(std::floor(x)) + (on_hint ? hint_->x() : 0),
                   w->monitor.area.y0 + static_cast<int>(std::floor(y)) + (on_hint ? hint_->y() : 0)};
    }
  }
  return Point{INT_MIN, INT_MIN};  // over no surface of ours: the primary output's
}

void WaylandSaver::CheckPassword(std::span<const char> typed) {
  if (check_) check_->Start(typed);
}

// The right password: the compositor hears the unlock before the program
// goes.
void WaylandSaver::Unlock() {
  if (!lock_) return;
  if (locked_)
    ext_session_lock_v1_unlock_and_destroy(lock_);
  else
    ext_session_lock_v1_destroy(lock_);
  lock_ = nullptr;
  wl_display_roundtrip(connection_->display());
  EndProgram();
}

void WaylandSaver::Locked() {
  locked_ = true;
  saver_log::Locked();
}

// The compositor will not hold the lock (another client holds one, or it
// refused), or gave it up (it unlocks by a way of its own): the program
// ends with status 1, and says so. The lock goes as the protocol asks,
// after its confirmation by the unlock request.
void WaylandSaver::LockFinished() {
  failure_ = locked_ ? "the compositor ended the session's lock" : "the compositor refused to lock the session";
  if (locked_)
    ext_session_lock_v1_unlock_and_destroy(lock_);
  else
    ext_session_lock_v1_destroy(lock_);
  lock_ = nullptr;
  loop_.WakeAt(kNoWake);
  loop_.Quit(1);
}

void WaylandSaver::EndProgram() {
  loop_.WakeAt(kNoWake);
  loop_.Quit(0);
}

Window* WaylandSaver::Find(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

Window* WaylandSaver::FindBySurface(wl_surface* surface) {
  if (!surface) return nullptr;
  for (auto& [id, window] : windows_)
    if (window->state.surface == surface) return window.get();
  return nullptr;
}

}  // namespace tamaro::wayland
