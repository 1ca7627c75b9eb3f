#include "platform/wayland/shm_presenter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "shell/front_end.h"

namespace tamaro::wayland {
namespace {

// Two buffers: the compositor reads one while the next picture is drawn in
// the other.
constexpr int kBuffers = 2;

}  // namespace

SharedMemory::~SharedMemory() {
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
}

bool SharedMemory::Make(std::size_t bytes) {
  fd_ = memfd_create("tamaro-picture", MFD_CLOEXEC);
  if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(bytes)) != 0) return false;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (data == MAP_FAILED) return false;
  data_ = data;
  size_ = bytes;
  return true;
}

wl_shm_pool* SharedMemory::Pool(wl_shm* shm) const {
  return wl_shm_create_pool(shm, fd_, static_cast<std::int32_t>(size_));
}

WaylandShmPresenter::WaylandShmPresenter(SurfaceState& state, wl_shm* shm, int width, int height)
    : state_(state), ring_(kBuffers, width, height), width_(width), height_(height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  // A pool's size is a 32-bit number: a picture too large for it is drawn
  // but not shown, rather than ending the connection.
  if (bytes * kBuffers > static_cast<std::size_t>(INT32_MAX) || !memory_.Make(bytes * kBuffers)) return;
  wl_shm_pool* pool = memory_.Pool(shm);
  static constexpr wl_buffer_listener kBufferListener{OnRelease};
  for (int b = 0; b < kBuffers; ++b) {
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(bytes * b), width, height,
                                                  static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    buffers_.push_back(buffer);
  }
  wl_shm_pool_destroy(pool);
  state_.presenter = this;
}

WaylandShmPresenter::~WaylandShmPresenter() {
  for (wl_buffer* buffer : buffers_) wl_buffer_destroy(buffer);
  if (state_.presenter == this) state_.presenter = nullptr;
}

std::uint32_t* WaylandShmPresenter::pixels() { return buffers_.empty() ? nullptr : Pixels(ring_.drawing()); }

// The picture may change where the compositor reads none of it: in the
// buffer drawn in, or, where the compositor holds that one, in a released
// buffer brought up to date. Nothing waits on a closed surface; before the
// first configure nothing can go, and the picture waits.
bool WaylandShmPresenter::Free() {
  if (buffers_.empty() || state_.closed) return true;
  if (!state_.configured) return false;
  if (!ring_.held(ring_.drawing())) return true;
  const std::optional<BufferRing::Move> move = ring_.Next();
  if (!move) return false;
  const std::uint32_t* from = Pixels(move->from);
  std::uint32_t* to = Pixels(move->to);
  for (const Rect& r : move->copy.rects())
    for (int y = r.y0; y < r.y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_ + r.x0;
      std::memcpy(to + at, from + at, static_cast<std::size_t>(r.x1 - r.x0) * 4);
    }
  return true;
}

// A picture that waited may change now: the report that it was taken.
void WaylandShmPresenter::ReportFree() {
  if (waiting_ && Free()) {
    waiting_ = false;
    Taken(SteadySeconds());
  }
}

namespace {

const wl_callback_listener kFrameListener{[](void* data, wl_callback* callback, std::uint32_t) {
  auto& state = *static_cast<SurfaceState*>(data);
  wl_callback_destroy(callback);
  state.frame = nullptr;
  if (state.frame_came) state.frame_came();
}};

}  // namespace

SurfaceState::~SurfaceState() {
  if (frame) wl_callback_destroy(frame);
}

bool WaylandShmPresenter::Present(const Surface&, const ChangedRegion& changed) {
  for (const Rect& r : changed.rects()) Add(r);
  return Sent();
}

bool WaylandShmPresenter::Expose(const Surface&, const Rect& area) {
  Add(area);
  return Sent();
}

// After a send: whether the picture must wait. One that waited and may
// change now (the first configure came) is reported as taken.
bool WaylandShmPresenter::Sent() {
  Send();
  const bool waited = waiting_;
  waiting_ = !Free();
  if (waited && !waiting_) Taken(SteadySeconds());
  return waiting_;
}

void WaylandShmPresenter::SendWaiting() {
  if (!damage_.empty()) Send();
  ReportFree();
}

std::uint32_t* WaylandShmPresenter::Pixels(int b) const {
  return memory_.data() + static_cast<std::size_t>(b) * width_ * height_;
}

void WaylandShmPresenter::Add(const Rect& r) {
  const Rect clipped = r.ClippedTo(width_, height_);
  if (clipped.empty()) return;
  ring_.Changed(clipped);
  damage_.Unite(clipped);
}

// The buffer drawn in, with what changed since the last commit. While the
// compositor holds it nothing was drawn since it was sent: it shows
// everything already.
void WaylandShmPresenter::Send() {
  if (buffers_.empty() || state_.closed || !state_.configured || damage_.empty()) return;
  if (ring_.held(ring_.drawing())) {
    damage_.Clear();
    return;
  }
  const int b = ring_.Send();
  wl_surface_attach(state_.surface, buffers_[static_cast<std::size_t>(b)], 0, 0);
  for (const Rect& r : damage_.rects()) wl_surface_damage_buffer(state_.surface, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  damage_.Clear();
  if (!state_.frame) {
    state_.frame = wl_surface_frame(state_.surface);
    wl_callback_add_listener(state_.frame, &kFrameListener, &state_);
    if (state_.frame_asked) state_.frame_asked();
  }
  wl_surface_commit(state_.surface);
}

void WaylandShmPresenter::Released(wl_buffer* buffer) {
  const auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
  if (it == buffers_.end()) return;
  ring_.Released(static_cast<int>(it - buffers_.begin()));
  ReportFree();
}

void WaylandShmPresenter::OnRelease(void* data, wl_buffer* buffer) { static_cast<WaylandShmPresenter*>(data)->Released(buffer); }

}  // namespace tamaro::wayland
