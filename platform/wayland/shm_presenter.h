// A Wayland surface's picture from shared memory: a few buffers in one
// pool, the picture drawn in one of them (platform/wayland/buffer_ring.h).
// Each frame sends the buffer drawn in with the damage since the last
// commit; while the compositor holds it, the picture moves on to a released
// buffer, brought up to date first, and where none is, the presenter reports
// when one is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/wayland/buffer_ring.h"
#include "shell/canvas.h"

struct wl_buffer;
struct wl_callback;
struct wl_shm;
struct wl_shm_pool;
struct wl_surface;

namespace tamaro::wayland {

// Memory the compositor maps too: a memfd.
class SharedMemory {
 public:
  SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();
  // False where the memory cannot be had.
  bool Make(std::size_t bytes);
  // A pool of it on the compositor's side, whose buffers the caller makes.
  wl_shm_pool* Pool(wl_shm* shm) const;
  std::uint32_t* data() const { return static_cast<std::uint32_t*>(data_); }

 private:
  int fd_ = -1;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

class WaylandShmPresenter;

// What the presenter knows of the surface it shows on.
struct SurfaceState {
  wl_surface* surface = nullptr;
  bool configured = false;             // the compositor said its size: buffers may go
  bool closed = false;                 // the compositor ended it: nothing goes
  WaylandShmPresenter* presenter = nullptr;   // its presenter now, set by the presenter
  // The frame callback asked with a commit, until the compositor says it
  // showed the picture: it says so only while it repaints the surface's
  // output. Each is reported.
  wl_callback* frame = nullptr;
  std::function<void()> frame_asked, frame_came;
  ~SurfaceState();
};

class WaylandShmPresenter : public Presenter {
 public:
  WaylandShmPresenter(SurfaceState& state, wl_shm* shm, int width, int height);
  ~WaylandShmPresenter() override;

  std::uint32_t* pixels() override;
  // Frames wait for the first configure, and while the compositor holds
  // every buffer; otherwise the picture is in a buffer it does not read.
  // A buffer released, or the first configure, is the report that the
  // picture may change again.
  bool Present(const Surface& surface, const ChangedRegion& changed) override;
  bool Expose(const Surface& surface, const Rect& area) override;
  // What waited for a configure goes now.
  void SendWaiting();

 private:
  std::uint32_t* Pixels(int b) const;
  bool Free();
  void ReportFree();
  bool Sent();
  void Add(const Rect& r);
  void Send();
  void Released(wl_buffer* buffer);
  static void OnRelease(void* data, wl_buffer* buffer);

  SurfaceState& state_;
  SharedMemory memory_;
  std::vector<wl_buffer*> buffers_;
  BufferRing ring_;
  ChangedRegion damage_;  // what changed since the last commit
  int width_, height_;
  bool waiting_ = false;  // the picture must not change until a buffer is free
};

}  // namespace tamaro::wayland
