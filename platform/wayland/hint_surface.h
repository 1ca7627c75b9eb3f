// The hint on Wayland: a sub-surface of a saver window's surface showing
// the core's picture of the hint at its place, drawn once.
// Departure: the hint is a window of its own; here it is part of the saver's
// surface, as a surface of its own would be one more overlay surface taking
// the keyboard from the saver's.
#pragma once

#include "platform/wayland/saver_window.h"
#include "platform/wayland/shm_presenter.h"
#include "shell/front_end.h"

struct wl_buffer;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;

namespace tamaro::wayland {

class HintSurface {
 public:
  // `picture` at `at`, device pixels of window `on`. ok() is false where its
  // memory cannot be had.
  HintSurface(Connection& connection, Window& on, const Rect& at, const HintPicture& picture);
  HintSurface(const HintSurface&) = delete;
  HintSurface& operator=(const HintSurface&) = delete;
  ~HintSurface();

  bool ok() const { return buffer_ != nullptr; }
  WindowId on() const { return on_; }
  wl_surface* surface() const { return surface_; }
  // Its place on its window's surface, in surface units.
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  WindowId on_;
  int x_ = 0, y_ = 0;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  SharedMemory memory_;
};

}  // namespace tamaro::wayland
