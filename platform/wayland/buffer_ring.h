// Which shared-memory buffer of a Wayland surface the picture is drawn in,
// and what a buffer must be brought up to date with before it is drawn in.
//
// The compositor reads a buffer it was sent until it releases it, so a
// surface keeps a few. The picture is drawn in one of them; that one is
// sent, and while the compositor holds it the picture moves on to a
// released buffer, which first gets what it missed: the pieces that changed
// since it was last drawn in. A buffer is never written while held (one
// attached again while still held may never be released), and each changed
// pixel is copied once a buffer, not once a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "surface/surface.h"

namespace tamaro::wayland {

class BufferRing {
 public:
  // Buffer 0 is drawn in first; the others have missed the whole picture.
  BufferRing(int count, int width, int height);

  int drawing() const { return drawing_; }
  // The picture changed at `area`: every buffer but the one drawn in
  // misses it.
  void Changed(const Rect& area);
  // The buffer drawn in goes to the compositor, which holds it until it
  // releases it; returns it.
  int Send();
  void Released(int b);

  // The picture moves from buffer `from` to buffer `to`, after the pieces
  // in `copy` are copied from one to the other.
  struct Move {
    int from, to;
    ChangedRegion copy;
  };
  // While the compositor holds the buffer drawn in: the move to the
  // released buffer that missed least (the one sent last). Nothing while
  // the buffer drawn in is free, or while every buffer is held.
  std::optional<Move> Next();

  bool held(int b) const { return buffers_.at(static_cast<std::size_t>(b)).held; }

 private:
  struct Buffer {
    ChangedRegion missed;
    bool held = false;
    std::int64_t sent = -1;  // when it was last sent, in sends; -1: never
  };
  std::vector<Buffer> buffers_;
  int width_, height_;
  int drawing_ = 0;
  std::int64_t sends_ = 0;
};

}  // namespace tamaro::wayland
