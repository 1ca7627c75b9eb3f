/*
 * Draws the hint once into shared memory and shows it as a sub-surface of a saver window. The
 * constructor does all the work in order: size the buffer, fill it, create the surface, place it
 * and commit the child and then the parent. The window's scaling mode decides whether a viewport
 * or an integer buffer scale maps pixels to surface units. The destructor takes apart whatever was
 * made.
 */
#include "platform/wayland/hint_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wayland-client.h>

#include "platform/wayland/connection.h"
#include "shell/exit_hint.h"
#include "viewporter-client-protocol.h"

namespace tamaro::wayland {

HintSurface::HintSurface(Connection& connection, Window& w, const Rect& at, const HintPicture& picture) : on_(w.id) {
  // Its size and place in the surface's units: with a viewport, the picture's
  // pixels at the fractional scale; else a whole number of integer-scaled
  // units, the picture padded with the hint's colour to fill them.
  const bool fractional = w.fractional();
  const double dpr = w.monitor.dpr;
  const int scale = std::max(1, static_cast<int>(std::lround(dpr)));
  // An integer buffer scale needs a buffer whose sides are multiples of it, so they are rounded
  // up: at scale 2 a picture 101 pixels wide gets (101 + 1) / 2 * 2 = 102.
  const int width = fractional ? picture.width : (picture.width + scale - 1) / scale * scale;
  const int height = fractional ? picture.height : (picture.height + scale - 1) / scale * scale;
  // Leaving here keeps `buffer_` null, which is what ok() reports; no Wayland object exists yet.
  if (width <= 0 || height <= 0 || !memory_.Make(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4))
    return;
  std::uint32_t* pixels = memory_.data();
  std::fill(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
            0xFF000000u | hint::kBackColour);
  // Copied row by row, since a padded buffer row is longer than a picture row.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                static_cast<std::size_t>(picture.width) * 4);
  wl_shm_pool* pool = memory_.Pool(connection.shm);
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  // The pool can go at once: its memory stays mapped in the compositor as long as a buffer made
  // from it lives.
  wl_shm_pool_destroy(pool);
  surface_ = wl_compositor_create_surface(connection.compositor);
  subsurface_ = wl_subcompositor_get_subsurface(connection.subcompositor, surface_, w.state.surface);
  x_ = fractional ? static_cast<int>(std::lround(at.x0 / dpr)) : at.x0 / scale;
  y_ = fractional ? static_cast<int>(std::lround(at.y0 / dpr)) : at.y0 / scale;
  wl_subsurface_set_position(subsurface_, x_, y_);
  wl_subsurface_set_desync(subsurface_);
  if (fractional) {
    viewport_ = wp_viewporter_get_viewport(connection.viewporter, surface_);
    // A viewport's destination must be positive, hence the floor of 1. At a scale of 1.5, a
    // picture 300 pixels wide covers 200 units.
    wp_viewport_set_destination(viewport_, std::max(1, static_cast<int>(std::lround(width / dpr))),
                                std::max(1, static_cast<int>(std::lround(height / dpr))));
  } else {
    wl_surface_set_buffer_scale(surface_, scale);
  }
  wl_surface_attach(surface_, buffer_, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, width, height);
  wl_surface_commit(surface_);
  wl_surface_commit(w.state.surface);  // the sub-surface's place is the parent's state
}

HintSurface::~HintSurface() {
  if (viewport_) wp_viewport_destroy(viewport_);
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
  if (buffer_) wl_buffer_destroy(buffer_);
}

}  // namespace tamaro::wayland
