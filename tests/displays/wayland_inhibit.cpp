// A window that holds idle back, as a video player does while it plays: a
// small toplevel with an idle inhibitor on its surface. Says "inhibiting"
// once its window is shown, and holds idle back until it is ended.
//   wayland_inhibit
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <iostream>

#include <sys/mman.h>
#include <unistd.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Connects to the compositor, collects the globals it needs, and shows a small grey window that
// carries an idle inhibitor. The registry and configure callbacks report to main through the
// variables here, and main waits on them with roundtrips and dispatches. After announcing itself
// it only serves events until the connection fails.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wm_base = nullptr;
zwp_idle_inhibit_manager_v1* inhibit_manager = nullptr;
bool configured = false;

// Called once for each global announced. One that never comes leaves its pointer null, which main
// tests after the roundtrip.
void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
    inhibit_manager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}
// Has to exist although it does nothing: libwayland aborts on an event whose listener entry is
// null.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemove};
// A client that leaves pings unanswered may be treated as hung.
const xdg_wm_base_listener kWmBase{[](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};
// The configure must be acknowledged before the commit that attaches the first buffer.
const xdg_surface_listener kXdgSurface{[](void*, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  configured = true;
}};

// A grey buffer of the given size in shared memory.
wl_buffer* GreyBuffer(int width, int height) {
  // Four bytes a pixel: 64 x 64 gives a stride of 256 and a size of 16384.
  const int stride = width * 4, size = stride * height;
  const int fd = memfd_create("wayland_inhibit", MFD_CLOEXEC);
  // A new memfd is empty, so it needs its length before the mapping is written.
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  // Every byte is 0x80, so red, green and blue are equal; the fourth byte is ignored in XRGB8888.
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
  // queued the request, so both can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::cerr << "wayland_inhibit: no Wayland display\n";
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, nullptr);
  // Returns once the compositor has handled the registry request, so the globals have been
  // announced by then.
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wm_base || !inhibit_manager) {
    std::cerr << "wayland_inhibit: the compositor lacks a toplevel or an idle inhibitor\n";
    return 1;
  }
  xdg_wm_base_add_listener(wm_base, &kWmBase, nullptr);
  wl_surface* surface = wl_compositor_create_surface(compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
  xdg_surface_add_listener(xdg, &kXdgSurface, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_set_title(toplevel, "inhibitor");
  // This first commit carries no buffer: it asks for the initial configure, and xdg-shell makes it
  // an error to attach one earlier.
  wl_surface_commit(surface);
  while (!configured)
    if (wl_display_dispatch(display) < 0) return 1;
  wl_buffer* buffer = GreyBuffer(64, 64);
  if (!buffer) {
    std::cerr << "wayland_inhibit: no shared memory\n";
    return 1;
  }
  // The result is not kept because the inhibitor lasts until the connection ends.
  zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_commit(surface);
  // Waits until the compositor has processed the commit, so the word printed next does not run
  // ahead of it; endl flushes it to a waiting reader at once.
  wl_display_roundtrip(display);
  std::cout << "inhibiting" << std::endl;
  // Dispatching also keeps the ping replies going.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
