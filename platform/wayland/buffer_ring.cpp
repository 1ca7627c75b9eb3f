#include "platform/wayland/buffer_ring.h"

namespace tamaro::wayland {

BufferRing::BufferRing(int count, int width, int height)
    : buffers_(static_cast<std::size_t>(count)), width_(width), height_(height) {
  for (Buffer& buffer : buffers_) buffer.missed.Unite(Rect{0, 0, width, height});
}

int BufferRing::Free() const {
  int best = -1;
  for (int b = 0; b < count(); ++b) {
    const Buffer& buffer = buffers_[static_cast<std::size_t>(b)];
    if (!buffer.held && (best < 0 || buffer.sent > buffers_[static_cast<std::size_t>(best)].sent)) best = b;
  }
  return best;
}

void BufferRing::Changed(const Rect& area) {
  const Rect clipped = area.ClippedTo(width_, height_);
  if (clipped.empty()) return;
  for (Buffer& buffer : buffers_) buffer.missed.Unite(clipped);
}

ChangedRegion BufferRing::Send(int b) {
  Buffer& buffer = buffers_.at(static_cast<std::size_t>(b));
  ChangedRegion copy = buffer.missed;
  buffer.missed.Clear();
  buffer.held = true;
  buffer.sent = sends_++;
  return copy;
}

void BufferRing::Released(int b) { buffers_.at(static_cast<std::size_t>(b)).held = false; }

}  // namespace tamaro::wayland
