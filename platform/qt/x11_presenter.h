// Presents a surface into an X11 window through the MIT-SHM extension: the
// surface's pixels live in shared memory that the X server reads, and each
// frame sends one put-image request for the changed rectangle, with no round
// trip and no second copy of the picture.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "surface/surface.h"

namespace tamaro::qt {

class ShmPresenter {
 public:
  // A presenter for X window `window` of `width` x `height` pixels, or none,
  // with the reason, where the display is not X11, lacks MIT-SHM 1.2 (a
  // remote display cannot share memory), the window's pixels are not 24-bit
  // true colour, or the memory cannot be had.
  static std::unique_ptr<ShmPresenter> Create(std::uint32_t window, int width, int height, std::string& why);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // The shared pixels, width * height of them, for a surface to draw into.
  std::uint32_t* pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // True while the server may still read the last rectangle sent: the
  // pixels must not change until it has said it is done. Asked once a
  // frame: a frame waits a few at most (the server is slow, or the window
  // went), and the pace makes up for it on the next ones.
  bool Busy();
  // Sends a rectangle of the picture, or each of a region's, to the window.
  void Present(const Rect& r);
  void Present(const ChangedRegion& region);

  // A presenter for a window where one can be had, else none; either way
  // the event log says which path presents the picture.
  static std::unique_ptr<ShmPresenter> ForWindow(std::uint32_t window, int width, int height);

 private:
  struct Impl;
  ShmPresenter() = default;

  std::uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  bool busy_ = false;
  int frames_waited_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamaro::qt
