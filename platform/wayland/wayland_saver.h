// The saver on a Wayland desktop, on the front-end contract: the glue of
// the connection (connection.h), the outputs (outputs.h), the seat
// (seat.h), a saver surface per output (saver_window.h) and the hint's
// sub-surface (hint_surface.h). It opens, presents, translates and keeps
// the core's one wake; the screens core holds every rule and all the time.
// As the lock (tamaro --lock) it locks the session through the compositor's
// session lock, its windows the lock's surfaces, and checks the password
// the core's prompt takes (platform/linux/password_check.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/linux/event_loop.h"
#include "platform/linux/password_check.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/hint_surface.h"
#include "platform/wayland/saver_window.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/seat.h"
#include "shell/screens.h"

struct wl_surface;
struct ext_session_lock_v1;

namespace tamaro::wayland {

// The text hooks of the saver's and the hint's fonts.
struct Fonts {
  std::function<TextHook()> saver, hint;
};

// What the lock runs with: the memory the password lives in
// (linux_env::SecretMemory) and its check, which outlive the saver.
struct LockMode {
  std::span<char> secret;
  linux_env::PasswordCheck* check = nullptr;
};

class WaylandSaver : private FrontEnd {
 public:
  // Connects to the compositor of WAYLAND_DISPLAY, on `loop` (which it
  // leaves at the program's end); `test_request` is the test request the
  // saver starts with (the settings dialog's frame caption). Null, with the
  // reason in `why` ("no layer shell" where the compositor offers none),
  // when the saver cannot run this way. With `lock`, the lock: null where
  // the compositor offers no session lock.
  static std::unique_ptr<WaylandSaver> Open(linux_env::EventLoop& loop, Fonts fonts,
                                            std::function<std::string()> test_request, std::string& why,
                                            const LockMode* lock = nullptr);
  ~WaylandSaver() override;

  // Shows the saver on every output: its activation.
  void Show();
  Screens& screens() { return *screens_; }
  // Why the loop ended with status 1 where the connection was not lost:
  // the compositor refused or ended the lock.
  const std::string& failure() const { return failure_; }
  // The session lock's news, from its listener: the compositor confirmed
  // it, or will hold it no longer.
  void Locked();
  void LockFinished();

 private:
  WaylandSaver(linux_env::EventLoop& loop, std::unique_ptr<Connection> connection, Fonts fonts);

  void OpenWindow(WindowId window, const Monitor& monitor) override;
  void PlaceWindow(WindowId window, const Monitor& monitor) override;
  void CloseWindow(WindowId window) override;
  void ShowWindow(WindowId window) override;
  void FocusWindow(WindowId window) override;
  std::unique_ptr<Presenter> NewPresenter(WindowId window, int width, int height) override;
  TextHook SaverText() override { return fonts_.saver(); }
  TextHook HintText() override { return fonts_.hint(); }
  void ShowCursor(bool visible) override { seat_.ShowCursor(visible); }
  void ShowHint(WindowId on, const Rect& at, const HintPicture& picture) override;
  void CloseHint(WindowId on) override;
  void WakeAt(double at) override;
  void EndProgram() override;
  void CheckPassword(std::span<const char> typed) override;
  void Unlock() override;

  // Where the pointer is on the desktop (INT_MIN, INT_MIN over no surface
  // of ours).
  Point Pointer();

  void ReportMonitors();
  void Configured(Window& window, std::uint32_t width, std::uint32_t height);
  void PreferredScale(Window& window, std::uint32_t scale120);
  void PointerMoved(wl_surface* surface);
  Window* Find(WindowId id);
  Window* FindBySurface(wl_surface* surface);

  linux_env::EventLoop& loop_;
  // In the order they go: the connection last.
  std::unique_ptr<Connection> connection_;
  Outputs outputs_;
  Seat seat_;
  Window::Events window_events_;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  std::unique_ptr<HintSurface> hint_;
  Fonts fonts_;
  bool started_ = false;  // the outputs have said everything once
  // The lock's: the session lock until it is unlocked, whether the
  // compositor confirmed it, the password's check.
  ext_session_lock_v1* lock_ = nullptr;
  bool locked_ = false;
  linux_env::PasswordCheck* check_ = nullptr;
  std::string failure_;
  // Reset first: its canvases hold presenters on the windows' surfaces.
  std::unique_ptr<Screens> screens_;
};

}  // namespace tamaro::wayland
