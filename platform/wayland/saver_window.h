// The saver's windows on Wayland: a surface per output, shown as an overlay
// layer surface over the whole output, ignoring the zones that panels keep,
// with the keyboard for itself; where the compositor has no layer shell
// (GNOME's Mutter, weston), as a fullscreen xdg_toplevel on that output.
// Either way with the compositor's shortcuts held back while it has the
// keyboard, and at the output's fractional scale through a viewport where
// the compositor offers one. The lock's windows (tamaro --lock) are the
// session lock's surfaces instead, one per output, which the compositor
// shows alone and gives all input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/wayland/shm_presenter.h"
#include "shell/front_end.h"

struct wl_output;
struct wl_seat;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;
struct zwp_keyboard_shortcuts_inhibitor_v1;
struct xdg_surface;
struct xdg_toplevel;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;

namespace tamaro::wayland {

class Connection;

struct Window {
  // What the compositor says of the window's surface: the size it gives it
  // (in surface units), and the fractional scale it asks for (in 120ths).
  struct Events {
    std::function<void(Window&, std::uint32_t width, std::uint32_t height)> configured;
    std::function<void(Window&, std::uint32_t scale120)> preferred_scale;
    // The compositor asks to close the window (a toplevel's close).
    std::function<void(Window&)> closed;
  };

  // A surface for window `id` over `monitor`, not yet shown.
  Window(Connection& connection, WindowId id, const Monitor& monitor, const Events& events);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Its layer surface on `output` (else a fullscreen toplevel there),
  // taking the keyboard of `seat`; with `lock`, that lock's surface on the
  // output.
  void Show(wl_output* output, wl_seat* seat, ext_session_lock_v1* lock = nullptr);
  bool shown() const { return layer != nullptr || toplevel != nullptr || lock_surface != nullptr; }
  // True where its buffers are sized to its output's fractional scale and a
  // viewport gives their size on the desktop.
  bool fractional() const { return viewport != nullptr; }
  // Its buffers are its monitor's device pixels: the scale or the viewport
  // that maps them onto the monitor's area.
  void ApplyScale();

  Connection& connection;
  WindowId id;
  std::uint32_t output_name;
  const Events& events;
  SurfaceState state;  // its wl_surface, configured or closed, its presenter
  zwlr_layer_surface_v1* layer = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  std::uint32_t toplevel_width = 0, toplevel_height = 0;  // what the toplevel's last configure said
  zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
  ext_session_lock_surface_v1* lock_surface = nullptr;
  wp_fractional_scale_v1* fractional_scale = nullptr;
  wp_viewport* viewport = nullptr;
  Monitor monitor;
};

}  // namespace tamaro::wayland
