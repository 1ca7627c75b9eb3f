/*
 * Tracks, for each shared buffer, the region where it lags behind the picture, and picks the
 * buffer to draw in next. A change is charged to the buffers not being drawn in, so the current
 * one stays complete. Next hands the chosen buffer's region to the caller and forgets it, so the
 * caller must do that copy before drawing.
 */
#include "platform/wayland/buffer_ring.h"

namespace tamaro::wayland {

BufferRing::BufferRing(int count, int width, int height)
    : buffers_(static_cast<std::size_t>(count)), width_(width), height_(height) {
  for (std::size_t b = 1; b < buffers_.size(); ++b) buffers_[b].missed.Unite(Rect{0, 0, width, height});
}

void BufferRing::Changed(const Rect& area) {
  const Rect clipped = area.ClippedTo(width_, height_);
  if (clipped.empty()) return;
  for (std::size_t b = 0; b < buffers_.size(); ++b)
    if (static_cast<int>(b) != drawing_) buffers_[b].missed.Unite(clipped);
}

int BufferRing::Send() {
  Buffer& buffer = buffers_.at(static_cast<std::size_t>(drawing_));
  buffer.held = true;
  buffer.sent = sends_++;
  return drawing_;
}

void BufferRing::Released(int b) { buffers_.at(static_cast<std::size_t>(b)).held = false; }

std::optional<BufferRing::Move> BufferRing::Next() {
  if (!held(drawing_)) return std::nullopt;
  // Sends are numbered from 0 and -1 marks a buffer never sent, so the highest number lags least:
  // of free buffers with 4, 6 and -1, the 6 is taken.
  int best = -1;
  for (int b = 0; b < static_cast<int>(buffers_.size()); ++b) {
    const Buffer& buffer = buffers_[static_cast<std::size_t>(b)];
    if (!buffer.held && (best < 0 || buffer.sent > buffers_[static_cast<std::size_t>(best)].sent)) best = b;
  }
  if (best < 0) return std::nullopt;
  Buffer& to = buffers_[static_cast<std::size_t>(best)];
  Move move{drawing_, best, to.missed};
  to.missed.Clear();
  drawing_ = best;
  return move;
}

}  // namespace tamaro::wayland
