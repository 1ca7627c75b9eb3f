/*
 * Keeps a record of the outputs the compositor announces and makes the monitor list from them.
 * OnGlobal binds the objects, their events fill the record piece by piece, and the done event that
 * ends a burst calls `changed`, after which Monitors() gives values that belong together. The
 * listeners hold plain pointers to the records, so a record must outlive its protocol objects.
 */
#include "platform/wayland/outputs.h"

#include <algorithm>
#include <cmath>

#include <wayland-client.h>

#include "platform/wayland/connection.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tamaro::wayland {
namespace {

template <typename... A>
void Ignore(void*, A...) {}

Output& Of(void* data) { return *static_cast<Output*>(data); }

// The output said what it is now; the next configure says again what its
// surface's size is.
void Done(Output& output) {
  output.configured_width = output.configured_height = 0;
  // `changed` points at the function object inside Outputs, so a handler set after the output was
  // bound is still found; it may also be empty.
  if (output.changed && *output.changed) (*output.changed)();
}

const wl_output_listener kOutputListener{
    // geometry
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {
      Of(data).x = x;
      Of(data).y = y;
    },
    // mode
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
      // A compositor may list modes that are not in use; they must not overwrite the current one.
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      Of(data).mode_width = width;
      Of(data).mode_height = height;
    },
    // done
    [](void* data, wl_output*) { Done(Of(data)); },
    // scale
    [](void* data, wl_output*, std::int32_t factor) { Of(data).scale = std::clamp(factor, 1, 16); },
    Ignore<wl_output*, const char*>, Ignore<wl_output*, const char*>};

const zxdg_output_v1_listener kXdgOutputListener{
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      Of(data).logical_x = x;
      Of(data).logical_y = y;
    },
    [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
      Of(data).logical_width = width;
      Of(data).logical_height = height;
      Of(data).logical = width > 0 && height > 0;
    },
    // done: from version 3 the output's own done ends the burst
    [](void* data, zxdg_output_v1* xdg) {
      if (zxdg_output_v1_get_version(xdg) < 3) Done(Of(data));
    },
    Ignore<zxdg_output_v1*, const char*>, Ignore<zxdg_output_v1*, const char*>};

void Destroy(Output& output) {
  if (output.xdg) zxdg_output_v1_destroy(output.xdg);
  Release(output.output, 3, WL_OUTPUT_RELEASE);
}

}  // namespace

double Output::Scale(bool fractional) const {
  if (scale120 > 0) return scale120 / 120.0;
  const int mode_long = std::max(mode_width, mode_height), logical_long = std::max(logical_width, logical_height);
  // The long sides are compared because the mode is unrotated while the logical size follows the
  // rotation. A 2560x1440 mode over 1707x960 gives 179.96, rounded to 180, so 1.5.
  if (fractional && logical && logical_long > 0) return std::round(120.0 * mode_long / logical_long) / 120.0;
  return scale;
}

Rect Output::Area() const {
  // The listener's clamp keeps the scale at 1 or more, so the division holds; a 3840-wide mode at
  // scale 2 spans 1920 units.
  Rect area = logical ? Rect{logical_x, logical_y, logical_x + logical_width, logical_y + logical_height}
                      : Rect{x, y, x + mode_width / scale, y + mode_height / scale};
  if (configured_width > 0 && configured_height > 0) {
    area.x1 = area.x0 + configured_width;
    area.y1 = area.y0 + configured_height;
  }
  return area;
}

Outputs::~Outputs() {
  for (auto& [name, output] : outputs_) Destroy(*output);
  if (manager_) zxdg_output_manager_v1_destroy(manager_);
}

bool Outputs::OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view what, std::uint32_t version) {
  if (what == zxdg_output_manager_v1_interface.name) {
    manager_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
    // Globals come in any order: outputs bound before the manager get their xdg-output here, later
    // ones further down.
    for (auto& [key, output] : outputs_) Describe(*output);
    return true;
  }
  // Version 1 has no done event, and without it nothing would say that a burst is complete.
  if (what != wl_output_interface.name || version < 2) return false;
  auto output = std::make_unique<Output>();
  output->changed = &changed;
  output->name = name;
  output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
  // The listener keeps this address; it stays good when the unique_ptr moves into the map.
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  if (manager_) Describe(*output);
  outputs_[name] = std::move(output);
  return true;
}

void Outputs::Describe(Output& output) {
  output.xdg = zxdg_output_manager_v1_get_xdg_output(manager_, output.output);
  zxdg_output_v1_add_listener(output.xdg, &kXdgOutputListener, &output);
}

void Outputs::OnGlobalRemove(std::uint32_t name) {
  auto it = outputs_.find(name);
  if (it == outputs_.end()) return;
  // Taken out of the map first, so that Monitors() and Find() no longer give it while `changed`
  // runs, yet its wl_output is still alive then.
  std::unique_ptr<Output> output = std::move(it->second);
  outputs_.erase(it);
  if (changed) changed();  // its window closes before the output goes
  Destroy(*output);
}

Output* Outputs::Find(std::uint32_t name) {
  auto it = outputs_.find(name);
  return it == outputs_.end() ? nullptr : it->second.get();
}

std::vector<Monitor> Outputs::Monitors(bool fractional) const {
  std::vector<Monitor> monitors;
  for (const auto& [name, output] : outputs_) {
    if (output->mode_width <= 0 || output->mode_height <= 0) continue;
    const Rect area = output->Area();
    const double scale = output->Scale(fractional);
    // At 2048 units and scale 1.25 the width is 2560 pixels. The last field is true for the first
    // output listed, so one skipped for want of a mode does not take that place.
    monitors.push_back(Monitor{name, area, static_cast<int>(std::lround((area.x1 - area.x0) * scale)),
                               static_cast<int>(std::lround((area.y1 - area.y0) * scale)), 96.0, scale,
                               monitors.empty()});
  }
  return monitors;
}

}  // namespace tamaro::wayland
