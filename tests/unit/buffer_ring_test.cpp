// Which buffer a Wayland surface's picture is drawn in, and what is copied
// before the picture moves to another.
#include "platform/wayland/buffer_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tamaro::wayland {
namespace {

// One kind of step in a script: an area of the picture drawn anew, passed to Changed() and
// expected to turn up in the copy list of a later move.
struct Change {
  Rect area;
};
struct Send {
  int buffer;  // the buffer drawn in, which goes to the compositor
};
struct Release {
  int buffer;
};
// With `to` at -1 the step expects a refusal, and `copy` is not looked at.
struct Next {
  int to;                  // the buffer the picture moves to; -1: none
  std::vector<Rect> copy;  // what is copied into it first
};
using Step = std::variant<Change, Send, Release, Next>;

struct Case {
  const char* name;
  int buffers;
  std::vector<Step> steps;
};

// Edges are left, top, right, bottom; kAll must match the 100 by 50 ring that Play builds, since a
// buffer never drawn in is expected to miss all of it.
constexpr Rect kAll{0, 0, 100, 50};
// kA and kB lie apart, so they stay two pieces in a copy list instead of joining into one.
constexpr Rect kA{10, 10, 20, 20}, kB{60, 30, 70, 40}, kC{0, 0, 5, 5};

void Play(const Case& c) {
  SCOPED_TRACE(c.name);
  BufferRing ring(c.buffers, 100, 50);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (const auto* change = std::get_if<Change>(&c.steps[i])) {
      ring.Changed(change->area);
    } else if (const auto* send = std::get_if<Send>(&c.steps[i])) {
      EXPECT_EQ(ring.Send(), send->buffer);
      EXPECT_TRUE(ring.held(send->buffer));
    } else if (const auto* release = std::get_if<Release>(&c.steps[i])) {
      ring.Released(release->buffer);
    } else {
      const auto& next = std::get<Next>(c.steps[i]);
      // Read before Next(), because a successful move changes what drawing() returns.
      const int from = ring.drawing();
      const auto move = ring.Next();
      if (next.to < 0) {
        EXPECT_FALSE(move.has_value());
        EXPECT_EQ(ring.drawing(), from);
        continue;
      }
      // A failure here leaves Play, as the later steps build on this move; the remaining cases
      // still run.
      ASSERT_TRUE(move.has_value());
      EXPECT_EQ(move->from, from);
      EXPECT_EQ(move->to, next.to);
      EXPECT_EQ(ring.drawing(), next.to);
      EXPECT_FALSE(ring.held(next.to));
      // The comparison is by order too, so a case must list its pieces in the order the ring gives
      // them.
      EXPECT_EQ(std::vector<Rect>(move->copy.rects().begin(), move->copy.rects().end()), next.copy);
    }
  }
}

TEST(BufferRing, ThePictureMovesToAReleasedBufferWithWhatItMissed) {
  // In the three-buffer case with two releases, buffer 0 was sent before kA and kB were drawn and
  // lacks both, while buffer 1 was sent after kA and lacks just kB, so the move goes to 1 and
  // copies {kB}.
  const Case cases[] = {
      {"the first buffer is drawn in and sent; the next one misses the whole picture",
       2, {Change{kA}, Send{0}, Next{1, {kAll}}}},
      {"no move while the buffer drawn in is free", 2, {Change{kA}, Next{-1, {}}, Send{0}}},
      {"no move while every buffer is held, then to the one released",
       2, {Send{0}, Next{1, {kAll}}, Change{kA}, Send{1}, Next{-1, {}}, Release{0}, Next{0, {kA}}}},
      {"a buffer gets every piece drawn since it was drawn in, and no more",
       2, {Send{0}, Next{1, {kAll}}, Change{kA}, Change{kB}, Send{1}, Release{0}, Next{0, {kA, kB}}, Change{kC},
           Send{0}, Release{1}, Next{1, {kC}}}},
      {"of released buffers, the one sent last: it missed least",
       3, {Send{0}, Next{1, {kAll}}, Change{kA}, Send{1}, Next{2, {kAll}}, Change{kB}, Send{2}, Release{0},
           Release{1}, Next{1, {kB}}}},
      {"a held buffer is never chosen", 3, {Send{0}, Next{1, {kAll}}, Send{1}, Release{0}, Next{0, {}}, Send{0},
                                             Next{2, {kAll}}}},
      {"what lies off the picture is no change", 2, {Send{0}, Next{1, {kAll}}, Send{1}, Release{0},
                                                      Change{Rect{100, 0, 120, 10}}, Next{0, {}}}},
      {"pieces that touch are one piece", 2, {Send{0}, Next{1, {kAll}}, Change{Rect{10, 10, 20, 20}},
                                               Change{Rect{20, 10, 30, 20}}, Send{1}, Release{0},
                                               Next{0, {Rect{10, 10, 30, 20}}}}},
  };
  for (const Case& c : cases) Play(c);
}

}  // namespace
}  // namespace tamaro::wayland
