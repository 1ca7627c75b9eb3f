#include "platform/wayland/saver_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wayland-client.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "platform/wayland/connection.h"
#include "shell/saver_window_design.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The layer shell's C header names an argument "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace tamaro::wayland {
namespace {

Window& Of(void* data) { return *static_cast<Window*>(data); }

const zwlr_layer_surface_v1_listener kLayerListener{
    // configure: acknowledged at once; the front-end hears the size
    [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
      zwlr_layer_surface_v1_ack_configure(layer, serial);
      Window& window = Of(data);
      if (window.events.configured) window.events.configured(window, width, height);
    },
    // closed: the compositor ended the surface (its output is going); its
    // picture waits for nothing until the output's removal closes the window
    [](void* data, zwlr_layer_surface_v1*) { Of(data).state.closed = true; }};

template <typename... A>
void Ignore(void*, A...) {}

const xdg_toplevel_listener kToplevelListener{
    // configure: its size (0 leaves it to the client: the output's), said
    // again once the surface's configure ends the burst
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
      Of(data).toplevel_width = static_cast<std::uint32_t>(std::max(width, 0));
      Of(data).toplevel_height = static_cast<std::uint32_t>(std::max(height, 0));
    },
    // close
    [](void* data, xdg_toplevel*) {
      Window& window = Of(data);
      if (window.events.closed) window.events.closed(window);
    },
    Ignore<xdg_toplevel*, std::int32_t, std::int32_t>,  // configure bounds
    Ignore<xdg_toplevel*, wl_array*>};                  // wm capabilities

const xdg_surface_listener kXdgSurfaceListener{[](void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  Window& window = Of(data);
  std::uint32_t width = window.toplevel_width, height = window.toplevel_height;
  if (width == 0 || height == 0) {  // the compositor leaves the size to us: the output's
    width = static_cast<std::uint32_t>(std::max(1, window.monitor.area.x1 - window.monitor.area.x0));
    height = static_cast<std::uint32_t>(std::max(1, window.monitor.area.y1 - window.monitor.area.y0));
  }
  if (window.events.configured) window.events.configured(window, width, height);
}};

// The lock surface's size is the output's: acknowledged at once; the
// front-end hears it.
const ext_session_lock_surface_v1_listener kLockSurfaceListener{
    [](void* data, ext_session_lock_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
       std::uint32_t height) {
      ext_session_lock_surface_v1_ack_configure(surface, serial);
      Window& window = Of(data);
      if (window.events.configured) window.events.configured(window, width, height);
    }};

const wp_fractional_scale_v1_listener kFractionalListener{
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
      Window& window = Of(data);
      if (window.events.preferred_scale) window.events.preferred_scale(window, scale120);
    }};

}  // namespace

Window::Window(Connection& c, WindowId window, const Monitor& m, const Events& e)
    : connection(c), id(window), output_name(static_cast<std::uint32_t>(m.key)), events(e), monitor(m) {
  state.surface = wl_compositor_create_surface(connection.compositor);
  if (connection.fractional()) {
    fractional_scale = wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractional_manager, state.surface);
    wp_fractional_scale_v1_add_listener(fractional_scale, &kFractionalListener, this);
    viewport = wp_viewporter_get_viewport(connection.viewporter, state.surface);
  }
}

Window::~Window() {
  if (viewport) wp_viewport_destroy(viewport);
  if (fractional_scale) wp_fractional_scale_v1_destroy(fractional_scale);
  if (inhibitor) zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor);
  if (lock_surface) ext_session_lock_surface_v1_destroy(lock_surface);
  if (layer) zwlr_layer_surface_v1_destroy(layer);
  if (toplevel) xdg_toplevel_destroy(toplevel);
  if (xdg) xdg_surface_destroy(xdg);
  wl_surface_destroy(state.surface);
}

void Window::Show(wl_output* output, wl_seat* seat, ext_session_lock_v1* lock) {
  if (shown()) return;
  if (lock) {
    lock_surface = ext_session_lock_v1_get_lock_surface(lock, state.surface, output);
    ext_session_lock_surface_v1_add_listener(lock_surface, &kLockSurfaceListener, this);
    return;  // no buffer, no commit before the configure
  }
  // Asked once the surface has its role: GNOME hears the request only from
  // a surface that is a window already.
  auto inhibit_shortcuts = [&] {
    if (connection.inhibit_manager && seat)
      inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(connection.inhibit_manager,
                                                                               state.surface, seat);
  };
  if (!connection.layer_shell) {
    // A toplevel that the compositor shows over the whole output, above the
    // panels, named as the desktop entry so that the desktop remembers what
    // the user allowed it (GNOME asks once whether it may hold back the
    // shortcuts).
    xdg = xdg_wm_base_get_xdg_surface(connection.wm_base, state.surface);
    xdg_surface_add_listener(xdg, &kXdgSurfaceListener, this);
    toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, this);
    xdg_toplevel_set_app_id(toplevel, "tamaro");
    xdg_toplevel_set_title(toplevel, std::string(form1::kCaption).c_str());
    xdg_toplevel_set_fullscreen(toplevel, output);
    inhibit_shortcuts();
    wl_surface_commit(state.surface);
    return;
  }
  layer = zwlr_layer_shell_v1_get_layer_surface(connection.layer_shell, state.surface, output,
                                                ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tamaro");
  zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(layer, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  inhibit_shortcuts();
  wl_surface_commit(state.surface);
}

void Window::ApplyScale() {
  const Rect& area = monitor.area;
  if (fractional()) {
    wl_surface_set_buffer_scale(state.surface, 1);
    wp_viewport_set_destination(viewport, std::max(1, area.x1 - area.x0), std::max(1, area.y1 - area.y0));
  } else {
    wl_surface_set_buffer_scale(state.surface, static_cast<std::int32_t>(std::lround(monitor.dpr)));
  }
}

}  // namespace tamaro::wayland
