/*
 * Makes each saver window a layer surface over one output, and keeps its scale in step with the
 * monitor. The constructor creates the bare surface and its fractional-scale objects; Show gives
 * it the layer role and commits, after which the compositor's configure event brings the size to
 * the front-end's callback. Listeners hold a raw pointer to the Window, so it must neither move
 * nor die before its proxies. Drawing and attaching buffers is left to other code.
 */
#include "platform/wayland/layer_surfaces.h"

#include <algorithm>
#include <cmath>

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "platform/wayland/connection.h"
#include "viewporter-client-protocol.h"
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

// The scale arrives in 120ths, so 180 means 1.5; it is passed on undivided.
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

// The objects that extend the surface go before it; destroying a surface ahead of its layer role
// is a protocol error.
Window::~Window() {
  if (viewport) wp_viewport_destroy(viewport);
  if (fractional_scale) wp_fractional_scale_v1_destroy(fractional_scale);
  if (inhibitor) zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor);
  if (layer) zwlr_layer_surface_v1_destroy(layer);
  wl_surface_destroy(state.surface);
}

void Window::Show(wl_output* output, wl_seat* seat) {
  // A surface takes its role once, so a second call does nothing.
  if (layer) return;
  layer = zwlr_layer_shell_v1_get_layer_surface(connection.layer_shell, state.surface, output,
                                                ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tamaro");
  zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // Zero leaves the size to the compositor, which is allowed only because the surface is anchored
  // to opposite edges on both axes; the configure event then carries the real width and height.
  zwlr_layer_surface_v1_set_size(layer, 0, 0);
  // With -1 the surface ignores the space panels reserve and covers the whole output.
  zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  // Asks the compositor to pass its own shortcuts on to this surface; without a seat there is no
  // keyboard to ask for.
  if (connection.inhibit_manager && seat)
    inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(connection.inhibit_manager, state.surface,
                                                                             seat);
  // This first commit carries no buffer on purpose: it asks for the configure event, and attaching
  // a buffer before that is acknowledged is a protocol error.
  wl_surface_commit(state.surface);
}

// Both branches only set pending state, which takes effect at the surface's next commit, left to
// the caller.
void Window::ScaleTo(const Monitor& m) {
  monitor = m;
  const Rect& area = monitor.area;
  if (fractional()) {
    // The viewport alone does the scaling here, so the buffer scale stays 1. An area from x 1920
    // to 3840 is shown 1920 units wide, whatever the buffer's own width.
    wl_surface_set_buffer_scale(state.surface, 1);
    wp_viewport_set_destination(viewport, std::max(1, area.x1 - area.x0), std::max(1, area.y1 - area.y0));
  } else {
    // Without a viewport only whole scales are possible, so 1.5 is rounded to 2.
    wl_surface_set_buffer_scale(state.surface, static_cast<std::int32_t>(std::lround(monitor.dpr)));
  }
}

}  // namespace tamaro::wayland
