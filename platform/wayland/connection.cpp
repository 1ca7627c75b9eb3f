/*
 * Opens the Wayland display, binds the globals the front-end shares and gives them back at the
 * end. Open only connects; Start adds the registry listener, and its roundtrips run the callbacks
 * that fill the public pointers or offer a global to the caller's handlers. A pointer stays null
 * where the compositor lacks that global, so code using an optional one has to test it first.
 */
#include "platform/wayland/connection.h"

#include <algorithm>
#include <string>

#include <wayland-client.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The layer shell's C header names an argument "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace tamaro::wayland {

void Release(void* object, std::uint32_t since, std::uint32_t opcode) {
  auto* proxy = static_cast<wl_proxy*>(object);
  // Sending a request the bound version lacks is a protocol error, which ends the connection. With
  // `since` 3, an object bound at version 2 only has its client proxy freed; at version 3 the
  // request is sent and the proxy freed in the same call.
  if (wl_proxy_get_version(proxy) >= since)
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
  else
    wl_proxy_destroy(proxy);
}

struct RegistryListener {
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    static_cast<Connection*>(data)->OnGlobal(registry, name, interface, version);
  }
  static void Remove(void* data, wl_registry*, std::uint32_t name) {
    auto& connection = *static_cast<Connection*>(data);
    // The callback may be empty: idle notices start their connection without one.
    if (connection.removed_) connection.removed_(name);
  }
  static constexpr wl_registry_listener kListener{Global, Remove};
};

// The compositor asks whether the client still answers.
const xdg_wm_base_listener kWmBaseListener{
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};

std::unique_ptr<Connection> Connection::Open(std::string& why) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    why = "cannot connect to the Wayland display";
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(display));
}

bool Connection::Start(std::vector<GlobalHandler> others, std::function<void(std::uint32_t)> removed) {
  // Both are stored before the listener is added, because the first roundtrip can already call
  // them through `this`.
  others_ = std::move(others);
  removed_ = std::move(removed);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &RegistryListener::kListener, this);
  // The globals, then what the outputs and the seat say of themselves.
  return wl_display_roundtrip(display_) >= 0 && wl_display_roundtrip(display_) >= 0;
}

// The globals go after every object made from them (the front-end's parts
// are gone by now).
Connection::~Connection() {
  // The source may still hold a prepared read, which its destructor cancels on the display, so it
  // has to go while the display is open.
  source_.reset();
  if (layer_shell) Release(layer_shell, 3, ZWLR_LAYER_SHELL_V1_DESTROY);
  if (wm_base) xdg_wm_base_destroy(wm_base);
  if (inhibit_manager) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(inhibit_manager);
  if (fractional_manager) wp_fractional_scale_manager_v1_destroy(fractional_manager);
  if (viewporter) wp_viewporter_destroy(viewporter);
  if (lock_manager) ext_session_lock_manager_v1_destroy(lock_manager);
  if (shm) wl_shm_destroy(shm);
  if (subcompositor) wl_subcompositor_destroy(subcompositor);
  if (compositor) wl_compositor_destroy(compositor);
  if (registry_) wl_registry_destroy(registry_);
  // The destroy requests above are only queued; without this flush, disconnecting could drop them.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void Connection::OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view what, std::uint32_t version) {
  // Binds at the lower of what the compositor offers and what this client handles: a layer shell
  // offered at 5 is bound at 4, one offered at 3 stays at 3.
  auto bind = [&](const wl_interface* type, std::uint32_t highest) {
    return wl_registry_bind(registry, name, type, std::min(version, highest));
  };
  // Version 4 brings wl_surface.damage_buffer, which the hint surface uses. An older wl_compositor
  // falls through to the handlers and `compositor` stays null.
  if (what == wl_compositor_interface.name && version >= 4) {
    compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (what == wl_subcompositor_interface.name) {
    subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  } else if (what == wl_shm_interface.name) {
    shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (what == zwlr_layer_shell_v1_interface.name) {
    layer_shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
  } else if (what == xdg_wm_base_interface.name) {
    wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
    xdg_wm_base_add_listener(wm_base, &kWmBaseListener, this);
  } else if (what == zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) {
    inhibit_manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (what == wp_fractional_scale_manager_v1_interface.name) {
    fractional_manager =
        static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (what == ext_session_lock_manager_v1_interface.name) {
    lock_manager = static_cast<ext_session_lock_manager_v1*>(bind(&ext_session_lock_manager_v1_interface, 1));
  } else if (what == wp_viewporter_interface.name) {
    viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else {
    // The first handler to return true takes the global and the later ones do not see it, so order
    // matters if two accept the same interface.
    for (const GlobalHandler& other : others_)
      if (other(registry, name, what, version)) break;
  }
}

}  // namespace tamaro::wayland
