#include "platform/wayland/wayland_saver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "platform/wayland/shm_presenter.h"
#include "shell/saver_log.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
// The layer shell's C header names an argument "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace tamaro::wayland {

struct WaylandSaver::Output {
  WaylandSaver* saver;
  std::uint32_t name;
  wl_output* output;
  zxdg_output_v1* xdg = nullptr;
  int x = 0, y = 0, mode_width = 0, mode_height = 0, scale = 1;
  int logical_x = 0, logical_y = 0, logical_width = 0, logical_height = 0;
  bool logical = false;  // the logical place and size came from xdg-output

  int configured_width = 0, configured_height = 0;  // what its layer surface was told, once told
  std::uint32_t scale120 = 0;  // the fractional scale its surfaces are asked for, in 120ths; 0: none said

  // Device pixels to the desktop's units: the scale the compositor asked
  // the output's surfaces for; until it has, with fractional scales the
  // output's mode over its logical size (in 120ths), else its integer scale.
  double Scale(bool fractional) const {
    if (scale120 > 0) return scale120 / 120.0;
    const int mode_long = std::max(mode_width, mode_height), logical_long = std::max(logical_width, logical_height);
    if (fractional && logical && logical_long > 0) return std::round(120.0 * mode_long / logical_long) / 120.0;
    return scale;
  }

  Rect Area() const {
    Rect area = logical ? Rect{logical_x, logical_y, logical_x + logical_width, logical_y + logical_height}
                        : Rect{x, y, x + mode_width / scale, y + mode_height / scale};
    if (configured_width > 0 && configured_height > 0) {
      area.x1 = area.x0 + configured_width;
      area.y1 = area.y0 + configured_height;
    }
    return area;
  }
};

struct WaylandSaver::Window {
  WaylandSaver* saver;
  WindowId id;
  std::uint32_t output_name;
  SurfaceState state;  // its wl_surface, configured or closed, its presenter
  zwlr_layer_surface_v1* layer = nullptr;
  zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  wp_viewport* viewport = nullptr;
  Monitor monitor;
};

struct WaylandSaver::Hint {
  WindowId on = -1;
  int x = 0, y = 0;  // its place on that window's surface, in surface units
  wl_surface* surface = nullptr;
  wl_subsurface* subsurface = nullptr;
  wp_viewport* viewport = nullptr;
  wl_buffer* buffer = nullptr;
  SharedMemory memory;
  ~Hint() {
    if (viewport) wp_viewport_destroy(viewport);
    if (subsurface) wl_subsurface_destroy(subsurface);
    if (surface) wl_surface_destroy(surface);
    if (buffer) wl_buffer_destroy(buffer);
  }
};

namespace {

WaylandSaver& Saver(void* data) { return *static_cast<WaylandSaver*>(data); }

// Ends a client object: with its release request where the version bound
// has one (from `since`), else on the client's side only.
template <typename T>
void Release(T* object, std::uint32_t since, std::uint32_t opcode) {
  auto* proxy = reinterpret_cast<wl_proxy*>(object);
  if (wl_proxy_get_version(proxy) >= since)
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
  else
    wl_proxy_destroy(proxy);
}

template <typename... A>
void Ignore(void*, A...) {}

const wl_registry_listener kRegistryListener{
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
      Saver(data).OnGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { Saver(data).OnGlobalRemove(name); }};

const wl_output_listener kOutputListener{
    // geometry
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      output.x = x;
      output.y = y;
    },
    // mode
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      output.mode_width = width;
      output.mode_height = height;
    },
    // done
    [](void* data, wl_output*) {
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      output.saver->OnOutputDone(output);
    },
    // scale
    [](void* data, wl_output*, std::int32_t factor) {
      static_cast<WaylandSaver::Output*>(data)->scale = std::clamp(factor, 1, 16);
    },
    Ignore<wl_output*, const char*>, Ignore<wl_output*, const char*>};

const zxdg_output_v1_listener kXdgOutputListener{
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      output.logical_x = x;
      output.logical_y = y;
    },
    [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      output.logical_width = width;
      output.logical_height = height;
      output.logical = width > 0 && height > 0;
    },
    // done: from version 3 the output's own done ends the burst
    [](void* data, zxdg_output_v1* xdg) {
      auto& output = *static_cast<WaylandSaver::Output*>(data);
      if (zxdg_output_v1_get_version(xdg) < 3) output.saver->OnOutputDone(output);
    },
    Ignore<zxdg_output_v1*, const char*>, Ignore<zxdg_output_v1*, const char*>};

const zwlr_layer_surface_v1_listener kLayerListener{
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
      auto& window = *static_cast<WaylandSaver::Window*>(data);
      window.saver->OnConfigure(window, serial, width, height);
    },
    [](void* data, zwlr_layer_surface_v1*) {
      auto& window = *static_cast<WaylandSaver::Window*>(data);
      window.saver->OnLayerClosed(window);
    }};

const wp_fractional_scale_v1_listener kFractionalListener{
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
      auto& window = *static_cast<WaylandSaver::Window*>(data);
      window.saver->OnPreferredScale(window, scale120);
    }};

const wl_seat_listener kSeatListener{
    [](void* data, wl_seat*, std::uint32_t capabilities) { Saver(data).OnSeatCapabilities(capabilities); },
    Ignore<wl_seat*, const char*>};

const wl_keyboard_listener kKeyboardListener{
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
      if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
        Saver(data).OnKeymap(fd, size);
      else
        close(fd);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
      Saver(data).OnKeyboardEnter(surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) { Saver(data).OnKeyboardLeave(); },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Saver(data).OnKey(key);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
       std::uint32_t group) { Saver(data).OnModifiers(depressed, latched, locked, group); },
    Ignore<wl_keyboard*, std::int32_t, std::int32_t>};

const wl_pointer_listener kPointerListener{
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      Saver(data).OnPointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { Saver(data).OnPointerLeave(); },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      Saver(data).OnPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    Ignore<wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>,  // button
    Ignore<wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t>,                    // axis
    Ignore<wl_pointer*>,                                                              // frame
    Ignore<wl_pointer*, std::uint32_t>,                                               // axis source
    Ignore<wl_pointer*, std::uint32_t, std::uint32_t>,                                // axis stop
    Ignore<wl_pointer*, std::uint32_t, std::int32_t>,                                 // axis discrete
    Ignore<wl_pointer*, std::uint32_t, std::int32_t>};                                // axis value120

}  // namespace

std::unique_ptr<WaylandSaver> WaylandSaver::Open(std::function<TextHook()> saver_text, HintPainter hint_painter,
                                                 std::string& why) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    why = "cannot connect to the Wayland display";
    return nullptr;
  }
  std::unique_ptr<WaylandSaver> saver(new WaylandSaver(display, std::move(saver_text), std::move(hint_painter)));
  // The globals, then what the outputs and the seat say of themselves.
  if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
    why = "the Wayland display does not answer";
    return nullptr;
  }
  if (!saver->layer_shell_) {
    why = "no layer shell";
    return nullptr;
  }
  if (!saver->compositor_ || !saver->shm_ || !saver->subcompositor_) {
    why = "the compositor lacks shared memory or sub-surfaces";
    return nullptr;
  }
  saver->started_ = true;  // the outputs as they stand once they have said everything
  saver->ReportMonitors();
  return saver;
}

WaylandSaver::WaylandSaver(wl_display* display, std::function<TextHook()> saver_text, HintPainter hint_painter)
    : display_(display), saver_text_(std::move(saver_text)), hint_painter_(std::move(hint_painter)) {
  screens_ = std::make_unique<Screens>(static_cast<FrontEnd&>(*this));
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);

  notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
  // Whatever the loop did, the requests reach the compositor before it sleeps.
  connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { Flush(); });
  wake_timer_.setTimerType(Qt::PreciseTimer);
  wake_timer_.setInterval(1000 / kTicksPerSecond);
  connect(&wake_timer_, &QTimer::timeout, this, [this] { screens_->Tick(Now()); });
  hint_timer_.setSingleShot(true);
  hint_timer_.setTimerType(Qt::PreciseTimer);
  hint_timer_.setInterval(hint::kTimerMilliseconds);
  connect(&hint_timer_, &QTimer::timeout, this, [this] { screens_->HintTimer(); });
}

// Every object of the connection goes before it: the canvases (and their
// buffers) first, then the windows' surfaces, the outputs, the input and
// the globals.
WaylandSaver::~WaylandSaver() {
  notifier_.reset();
  screens_.reset();
  hint_.reset();
  for (auto& [id, window] : windows_) DestroyWindow(*window);
  windows_.clear();
  for (auto& [name, output] : outputs_) {
    if (output->xdg) zxdg_output_v1_destroy(output->xdg);
    Release(output->output, 3, WL_OUTPUT_RELEASE);
  }
  if (cursor_surface_) wl_surface_destroy(cursor_surface_);
  if (cursor_theme_) wl_cursor_theme_destroy(cursor_theme_);
  if (pointer_) Release(pointer_, 3, WL_POINTER_RELEASE);
  if (keyboard_) Release(keyboard_, 3, WL_KEYBOARD_RELEASE);
  if (seat_) Release(seat_, 5, WL_SEAT_RELEASE);
  if (layer_shell_) Release(layer_shell_, 3, ZWLR_LAYER_SHELL_V1_DESTROY);
  if (inhibit_manager_) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(inhibit_manager_);
  if (xdg_output_manager_) zxdg_output_manager_v1_destroy(xdg_output_manager_);
  if (fractional_manager_) wp_fractional_scale_manager_v1_destroy(fractional_manager_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (shm_) wl_shm_destroy(shm_);
  if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (xkb_state_) xkb_state_unref(xkb_state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  xkb_context_unref(xkb_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void WaylandSaver::DestroyWindow(Window& w) {
  if (w.viewport) wp_viewport_destroy(w.viewport);
  if (w.fractional) wp_fractional_scale_v1_destroy(w.fractional);
  if (w.inhibitor) zwp_keyboard_shortcuts_inhibitor_v1_destroy(w.inhibitor);
  if (w.layer) zwlr_layer_surface_v1_destroy(w.layer);
  wl_surface_destroy(w.state.surface);
}

void WaylandSaver::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  const std::string_view what = interface;
  auto bind = [&](const wl_interface* type, std::uint32_t highest) {
    return wl_registry_bind(registry, name, type, std::min(version, highest));
  };
  if (what == wl_compositor_interface.name && version >= 4) {
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (what == wl_subcompositor_interface.name) {
    subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  } else if (what == wl_shm_interface.name) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (what == wl_seat_interface.name && !seat_) {
    seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 7));
    wl_seat_add_listener(seat_, &kSeatListener, this);
  } else if (what == zwlr_layer_shell_v1_interface.name) {
    layer_shell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
  } else if (what == zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) {
    inhibit_manager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (what == wp_fractional_scale_manager_v1_interface.name) {
    fractional_manager_ =
        static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (what == wp_viewporter_interface.name) {
    viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (what == zxdg_output_manager_v1_interface.name) {
    xdg_output_manager_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
    for (auto& [key, output] : outputs_) {
      output->xdg = zxdg_output_manager_v1_get_xdg_output(xdg_output_manager_, output->output);
      zxdg_output_v1_add_listener(output->xdg, &kXdgOutputListener, output.get());
    }
  } else if (what == wl_output_interface.name && version >= 2) {
    auto output = std::make_unique<Output>();
    output->saver = this;
    output->name = name;
    output->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    if (xdg_output_manager_) {
      output->xdg = zxdg_output_manager_v1_get_xdg_output(xdg_output_manager_, output->output);
      zxdg_output_v1_add_listener(output->xdg, &kXdgOutputListener, output.get());
    }
    outputs_[name] = std::move(output);
  }
}

void WaylandSaver::OnGlobalRemove(std::uint32_t name) {
  auto it = outputs_.find(name);
  if (it == outputs_.end()) return;
  std::unique_ptr<Output> output = std::move(it->second);
  outputs_.erase(it);
  ReportMonitors();  // its window closes before the output goes
  if (output->xdg) zxdg_output_v1_destroy(output->xdg);
  Release(output->output, 3, WL_OUTPUT_RELEASE);
}

// The output said what it is now; the next configure says again what its
// surface's size is.
void WaylandSaver::OnOutputDone(Output& output) {
  output.configured_width = output.configured_height = 0;
  ReportMonitors();
}

// Every output whose mode is known, in the order the compositor announced
// them; the first is the primary one.
void WaylandSaver::ReportMonitors() {
  if (!started_) return;
  std::vector<Monitor> monitors;
  for (const auto& [name, output] : outputs_) {
    if (output->mode_width <= 0 || output->mode_height <= 0) continue;
    const Rect area = output->Area();
    const double scale = output->Scale(fractional_manager_ && viewporter_);
    monitors.push_back(Monitor{name, area, static_cast<int>(std::lround((area.x1 - area.x0) * scale)),
                               static_cast<int>(std::lround((area.y1 - area.y0) * scale)), 96.0, scale,
                               monitors.empty()});
  }
  screens_->MonitorsChanged(monitors);
}

void WaylandSaver::OpenWindow(WindowId window, const Monitor& monitor) {
  auto made = std::make_unique<Window>();
  made->saver = this;
  made->id = window;
  made->output_name = static_cast<std::uint32_t>(monitor.key);
  made->monitor = monitor;
  made->state.surface = wl_compositor_create_surface(compositor_);
  if (fractional_manager_ && viewporter_) {
    made->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager_, made->state.surface);
    wp_fractional_scale_v1_add_listener(made->fractional, &kFractionalListener, made.get());
    made->viewport = wp_viewporter_get_viewport(viewporter_, made->state.surface);
  }
  windows_[window] = std::move(made);
}

void WaylandSaver::PlaceWindow(WindowId window, const Monitor& monitor) {
  if (Window* w = Find(window)) w->monitor = monitor;
}

void WaylandSaver::CloseWindow(WindowId window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  Window& w = *it->second;
  if (hint_ && screens_->hint_window() == window) hint_.reset();
  if (keyboard_focus_ == w.state.surface) keyboard_focus_ = nullptr;
  if (pointer_focus_ == w.state.surface) pointer_focus_ = nullptr;
  DestroyWindow(w);
  windows_.erase(it);
}

// An overlay layer surface over the whole output, ignoring the zones that
// panels keep, with the keyboard for itself and the compositor's shortcuts
// held back while it has it.
void WaylandSaver::ShowWindow(WindowId window) {
  Window* found = Find(window);
  if (!found || found->layer) return;
  Window& w = *found;
  Output* output = FindOutput(w.output_name);
  if (!output) return;
  w.layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell_, w.state.surface, output->output,
                                                  ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tamaro");
  zwlr_layer_surface_v1_add_listener(w.layer, &kLayerListener, &w);
  zwlr_layer_surface_v1_set_anchor(w.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(w.layer, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(w.layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(w.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  if (inhibit_manager_ && seat_)
    w.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(inhibit_manager_, w.state.surface, seat_);
  wl_surface_commit(w.state.surface);
}

// The size the compositor gives the surface is the output's, in surface
// units. Where it differs from what the output said, it holds: the window
// gets a fresh run at that size.
void WaylandSaver::OnConfigure(Window& window, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(window.layer, serial);
  const bool first = !window.state.configured;
  window.state.configured = true;
  const Rect& area = window.monitor.area;
  Output* output = FindOutput(window.output_name);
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

// The compositor ended the surface (its output is going): its picture
// waits for nothing until the output's removal closes the window.
void WaylandSaver::OnLayerClosed(Window& window) { window.state.closed = true; }

// The compositor asks for a fractional scale (in 120ths) for the output the
// surface is on: the output's monitors get it, and the window a fresh run
// at its new size in pixels where that differs. What it asks before the
// surface is on its output (KWin: 1) is no output's.
void WaylandSaver::OnPreferredScale(Window& window, std::uint32_t scale120) {
  if (!window.state.configured) return;
  Output* output = FindOutput(window.output_name);
  if (!output || scale120 == 0 || scale120 > 16 * 120 || output->scale120 == scale120) return;
  output->scale120 = scale120;
  ReportMonitors();
}

bool WaylandSaver::Fractional(const Window& window) const { return window.viewport != nullptr; }

// Keys go to the window that has the keyboard; the core knows what they do.
void WaylandSaver::FocusWindow(WindowId) {}

std::unique_ptr<Presenter> WaylandSaver::NewPresenter(WindowId window, int width, int height) {
  Window& w = *windows_.at(window);
  const Rect& area = w.monitor.area;
  if (Fractional(w)) {
    wl_surface_set_buffer_scale(w.state.surface, 1);
    wp_viewport_set_destination(w.viewport, std::max(1, area.x1 - area.x0), std::max(1, area.y1 - area.y0));
  } else {
    wl_surface_set_buffer_scale(w.state.surface, static_cast<std::int32_t>(std::lround(w.monitor.dpr)));
  }
  saver_log::Picture(width, height, w.monitor.dpr);
  return std::make_unique<ShmPresenter>(w.state, shm_, width, height);
}

TextHook WaylandSaver::SaverText() { return saver_text_(); }

void WaylandSaver::Show() {
  wake_timer_.start();
  screens_->Show();
  Flush();
}

void WaylandSaver::ShowCursor(bool visible) {
  cursor_visible_ = visible;
  ApplyCursor();
}

// Over our surfaces the pointer has no image while the cursor is hidden,
// and the theme's arrow when it shows.
void WaylandSaver::ApplyCursor() {
  if (!pointer_ || !pointer_focus_) return;
  if (!cursor_visible_) {
    wl_pointer_set_cursor(pointer_, pointer_serial_, nullptr, 0, 0);
    return;
  }
  if (!cursor_theme_) {
    cursor_theme_ = wl_cursor_theme_load(nullptr, 24, shm_);
    if (cursor_theme_) {
      cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
      if (!cursor_) cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "default");
    }
    cursor_surface_ = wl_compositor_create_surface(compositor_);
  }
  if (!cursor_ || cursor_->image_count == 0) return;
  wl_cursor_image* image = cursor_->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  wl_surface_attach(cursor_surface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursor_surface_);
  wl_pointer_set_cursor(pointer_, pointer_serial_, cursor_surface_, static_cast<std::int32_t>(image->hotspot_x),
                        static_cast<std::int32_t>(image->hotspot_y));
}

// The hint: a sub-surface of the saver's surface at `at`, drawn once; the
// saver's surface keeps the keyboard, and the core treats its keys as the
// hint's while the hint is up.
// Departure: the hint is a window of its own; here it is part of the saver's
// surface, as a surface of its own would be one more overlay surface taking
// the keyboard from the saver's.
void WaylandSaver::ShowHint(WindowId on, const Rect& at) {
  Window* found = Find(on);
  if (!found) return;
  Window& w = *found;
  wake_timer_.stop();  // every picture stands still under the hint
  hint_.reset();
  // Its size and place in the surface's units: with a viewport, the picture's
  // pixels at the fractional scale; else a whole number of integer-scaled
  // units.
  const bool fractional = Fractional(w);
  const double dpr = w.monitor.dpr;
  const int scale = std::max(1, static_cast<int>(std::lround(dpr)));
  const int width = fractional ? std::max(1, at.x1 - at.x0) : std::max(1, (at.x1 - at.x0 + scale - 1) / scale) * scale;
  const int height = fractional ? std::max(1, at.y1 - at.y0) : std::max(1, (at.y1 - at.y0 + scale - 1) / scale) * scale;
  auto hint = std::make_unique<Hint>();
  if (!hint->memory.Make(static_cast<std::size_t>(width) * height * 4)) return;
  hint_painter_(hint->memory.data(), width, height, w.monitor.dpi, dpr);
  wl_shm_pool* pool = hint->memory.Pool(shm_);
  hint->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  hint->surface = wl_compositor_create_surface(compositor_);
  hint->subsurface = wl_subcompositor_get_subsurface(subcompositor_, hint->surface, w.state.surface);
  hint->on = on;
  hint->x = fractional ? static_cast<int>(std::lround(at.x0 / dpr)) : at.x0 / scale;
  hint->y = fractional ? static_cast<int>(std::lround(at.y0 / dpr)) : at.y0 / scale;
  wl_subsurface_set_position(hint->subsurface, hint->x, hint->y);
  wl_subsurface_set_desync(hint->subsurface);
  if (fractional) {
    hint->viewport = wp_viewporter_get_viewport(viewporter_, hint->surface);
    wp_viewport_set_destination(hint->viewport, std::max(1, static_cast<int>(std::lround(width / dpr))),
                                std::max(1, static_cast<int>(std::lround(height / dpr))));
  } else {
    wl_surface_set_buffer_scale(hint->surface, scale);
  }
  wl_surface_attach(hint->surface, hint->buffer, 0, 0);
  wl_surface_damage_buffer(hint->surface, 0, 0, width, height);
  wl_surface_commit(hint->surface);
  wl_surface_commit(w.state.surface);  // the sub-surface's place is the parent's state
  hint_ = std::move(hint);
  hint_timer_.start();
}

void WaylandSaver::CloseHint(WindowId on) {
  hint_timer_.stop();
  hint_.reset();
  if (Window* w = Find(on)) wl_surface_commit(w->state.surface);
  if (screens_->shown()) wake_timer_.start();
}

// The pointer's place on the desktop: its output's place and where it is
// on our surface there (or on the hint, at its place in that surface).
Point WaylandSaver::Pointer() {
  if (pointer_known_ && pointer_focus_) {
    const bool on_hint = hint_ && pointer_focus_ == hint_->surface;
    if (const Window* w = on_hint ? Find(hint_->on) : FindBySurface(pointer_focus_)) {
      const int x = static_cast<int>(std::floor(pointer_x_)) + (on_hint ? hint_->x : 0);
      const int y = static_cast<int>(std::floor(pointer_y_)) + (on_hint ? hint_->y : 0);
      return Point{w->monitor.area.x0 + x, w->monitor.area.y0 + y};
    }
  }
  return Point{INT_MIN, INT_MIN};  // over no surface of ours: the primary output's
}

double WaylandSaver::Now() { return clock_.Now(); }

std::uint64_t WaylandSaver::ClockSeed() { return qt::SaverClock::Seed(); }

void WaylandSaver::EndProgram() {
  wake_timer_.stop();
  hint_timer_.stop();
  QCoreApplication::exit(0);
}

void WaylandSaver::OnSeatCapabilities(std::uint32_t capabilities) {
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    Release(keyboard_, 3, WL_KEYBOARD_RELEASE);
    keyboard_ = nullptr;
    keyboard_focus_ = nullptr;
  }
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_) {
    Release(pointer_, 3, WL_POINTER_RELEASE);
    pointer_ = nullptr;
    pointer_focus_ = nullptr;
  }
}

void WaylandSaver::OnKeymap(int fd, std::uint32_t size) {
  void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (!keymap) return;
  if (xkb_state_) xkb_state_unref(xkb_state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  xkb_state_ = xkb_state_new(keymap_);
}

void WaylandSaver::OnKeyboardEnter(wl_surface* surface) {
  keyboard_focus_ = surface;
  if (!input_held_ && FindBySurface(surface)) {
    input_held_ = true;
    saver_log::InputHeld(true);
  }
}

void WaylandSaver::OnKeyboardLeave() {
  keyboard_focus_ = nullptr;
  if (input_held_) {
    input_held_ = false;
    saver_log::InputHeld(false);
  }
}

// Wayland's key codes are the kernel's; xkb's are 8 higher.
void WaylandSaver::OnKey(std::uint32_t key) {
  if (!xkb_state_) return;
  const char32_t character = xkb_state_key_get_utf32(xkb_state_, key + 8);
  const Window* w = FindBySurface(keyboard_focus_);
  const WindowId window = w ? w->id : screens_->UnderPointer();
  if (window >= 0) screens_->KeyDown(window, character);
}

void WaylandSaver::OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
  if (xkb_state_) xkb_state_update_mask(xkb_state_, depressed, latched, locked, 0, 0, group);
}

void WaylandSaver::OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
  pointer_serial_ = serial;
  pointer_focus_ = surface;
  pointer_x_ = x;
  pointer_y_ = y;
  pointer_known_ = true;
  ApplyCursor();
}

void WaylandSaver::OnPointerLeave() { pointer_focus_ = nullptr; }

void WaylandSaver::OnPointerMotion(double x, double y) {
  pointer_x_ = x;
  pointer_y_ = y;
  if (hint_ && pointer_focus_ == hint_->surface) {
    screens_->HintPointerMove();
    return;
  }
  if (Window* w = FindBySurface(pointer_focus_)) screens_->PointerMove(w->id);
}

WaylandSaver::Window* WaylandSaver::Find(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

WaylandSaver::Window* WaylandSaver::FindBySurface(wl_surface* surface) {
  if (!surface) return nullptr;
  for (auto& [id, window] : windows_)
    if (window->state.surface == surface) return window.get();
  return nullptr;
}

WaylandSaver::Output* WaylandSaver::FindOutput(std::uint32_t name) {
  auto it = outputs_.find(name);
  return it == outputs_.end() ? nullptr : it->second.get();
}

void WaylandSaver::ReadEvents() {
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) return Lost();
  if (wl_display_read_events(display_) < 0) return Lost();
  if (wl_display_dispatch_pending(display_) < 0) return Lost();
}

void WaylandSaver::Flush() {
  if (wl_display_dispatch_pending(display_) < 0) return Lost();
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) return Lost();
    pollfd fd{wl_display_get_fd(display_), POLLOUT, 0};
    poll(&fd, 1, 100);
  }
}

// The compositor went away or ended the connection: nothing is left to
// draw on.
void WaylandSaver::Lost() {
  notifier_->setEnabled(false);
  std::cerr << "tamaro: the connection to the Wayland display was lost\n";
  std::_Exit(1);
}

}  // namespace tamaro::wayland
