// The saver's own connection to the compositor: the display, its registry
// and the globals every part of the front-end shares, read and flushed on
// the program's loop (display_source.h). Outputs and the seat bind their
// globals themselves (outputs.h, seat.h) through the handlers here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wayland/display_source.h"

struct wl_compositor;
struct wl_display;
struct wl_proxy;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct xdg_wm_base;
struct ext_session_lock_manager_v1;

namespace tamaro::wayland {

// Ends a client object: with its release request where the version bound
// has one (from `since`), else on the client's side only.
void Release(void* object, std::uint32_t since, std::uint32_t opcode);

class Connection {
 public:
  // A global the connection does not bind itself: true when taken.
  using GlobalHandler =
      std::function<bool(wl_registry* registry, std::uint32_t name, std::string_view interface, std::uint32_t version)>;

  // Connects to the compositor of WAYLAND_DISPLAY; null, with `why`, where
  // there is none.
  static std::unique_ptr<Connection> Open(std::string& why);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Asks for the globals; `others` take those the connection does not keep,
  // `removed` hears of every global that goes. False when the compositor
  // does not answer.
  bool Start(std::vector<GlobalHandler> others, std::function<void(std::uint32_t name)> removed);
  // What a loop watches: it reads from the compositor whenever it writes,
  // and every request reaches it before the loop sleeps.
  DisplaySource& source() { return *source_; }

  wl_display* display() const { return display_; }
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layer_shell = nullptr;
  xdg_wm_base* wm_base = nullptr;  // where there is no layer shell: fullscreen toplevels
  zwp_keyboard_shortcuts_inhibit_manager_v1* inhibit_manager = nullptr;
  wp_fractional_scale_manager_v1* fractional_manager = nullptr;
  wp_viewporter* viewporter = nullptr;
  ext_session_lock_manager_v1* lock_manager = nullptr;  // the session lock (tamaro --lock)
  // Buffers sized to an output's fractional scale, with a viewport.
  bool fractional() const { return fractional_manager && viewporter; }

 private:
  explicit Connection(wl_display* display) : display_(display), source_(std::make_unique<DisplaySource>(display)) {}
  void OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view interface, std::uint32_t version);
  friend struct RegistryListener;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<GlobalHandler> others_;
  std::function<void(std::uint32_t)> removed_;
  std::unique_ptr<DisplaySource> source_;  // gone before the display
};

}  // namespace tamaro::wayland
