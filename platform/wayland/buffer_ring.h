// Which shared-memory buffer a Wayland surface's next picture goes into,
// and what that buffer must be brought up to date with first.
//
// The compositor reads a buffer until it releases it, so a surface keeps a
// few of them. A buffer is written only after its release (one attached
// again while still held may never be released), and each buffer keeps what
// it has missed: the pieces of the picture that changed while it was held
// or idle. A fresh buffer has missed the whole picture.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/surface.h"

namespace tamaro::wayland {

class BufferRing {
 public:
  BufferRing(int count, int width, int height);

  // The released buffer that missed least (the one sent last), or -1 while
  // the compositor holds every buffer.
  int Free() const;
  // The picture changed at `area`: every buffer misses it.
  void Changed(const Rect& area);
  // Buffer `b` goes to the compositor: the pieces to copy into it before
  // it is sent, which it no longer misses; it is held until released.
  ChangedRegion Send(int b);
  void Released(int b);

  bool held(int b) const { return buffers_.at(static_cast<std::size_t>(b)).held; }
  int count() const { return static_cast<int>(buffers_.size()); }

 private:
  struct Buffer {
    ChangedRegion missed;
    bool held = false;
    std::int64_t sent = -1;  // when it was last sent, in sends; -1: never
  };
  std::vector<Buffer> buffers_;
  int width_, height_;
  std::int64_t sends_ = 0;
};

}  // namespace tamaro::wayland
