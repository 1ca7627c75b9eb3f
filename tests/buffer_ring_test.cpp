// Which buffer a Wayland surface's picture goes into, and what is copied
// into it first.
#include "platform/wayland/buffer_ring.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace tamaro::wayland {
namespace {

// Runs scripted histories against a BufferRing and checks two answers at each send: which buffer
// is free, and which rectangles must be copied into it first. A case is a list of steps that Play
// feeds in order to a new ring, so what a send expects depends on the changes, releases and sends
// before it.
struct Change {
  Rect area;
};
struct Release {
  int buffer;
};
struct Send {
  // When this is -1, Play checks only that nothing is free and sends nothing, so copy stays
  // unread.
  int buffer;               // the buffer expected, -1: none is free
  std::vector<Rect> copy;   // what goes into it first
};
using Step = std::variant<Change, Release, Send>;

struct Case {
  const char* name;
  std::vector<Step> steps;
};

constexpr Rect kAll{0, 0, 100, 50};
// These three lie apart from each other, so they stay separate pieces when changes are gathered.
constexpr Rect kA{10, 10, 20, 20}, kB{60, 30, 70, 40}, kC{0, 0, 5, 5};

// The size given to the ring must match kAll, which stands for a full copy. A wrong buffer ends
// this case only, since the later steps would build on it; the other cases still run.
void Play(const Case& c) {
  SCOPED_TRACE(c.name);
  BufferRing ring(2, 100, 50);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (const auto* change = std::get_if<Change>(&c.steps[i])) {
      ring.Changed(change->area);
    } else if (const auto* release = std::get_if<Release>(&c.steps[i])) {
      ring.Released(release->buffer);
    } else {
      const auto& send = std::get<Send>(c.steps[i]);
      ASSERT_EQ(ring.Free(), send.buffer);
      if (send.buffer < 0) continue;
      const ChangedRegion copy = ring.Send(send.buffer);
      // The comparison is ordered: {kA, kB} does not match {kB, kA}.
      EXPECT_EQ(std::vector<Rect>(copy.rects().begin(), copy.rects().end()), send.copy);
      EXPECT_TRUE(ring.held(send.buffer));
    }
  }
}

TEST(BufferRing, ChoosesAReleasedBufferAndCopiesWhatItMissed) {
  // In the case with two released buffers, buffer 0 lacks kA and kB but buffer 1, sent after kA,
  // lacks only kB, so 1 is expected.
  const Case cases[] = {
      {"a fresh buffer missed the whole picture", {Change{kA}, Send{0, {kAll}}}},
      {"the second fresh buffer too, while the first is held", {Send{0, {kAll}}, Change{kA}, Send{1, {kAll}}}},
      {"a held buffer is never chosen: nothing is free until a release",
       {Send{0, {kAll}}, Send{1, {kAll}}, Change{kA}, Send{-1, {}}, Release{0}, Send{0, {kA}}}},
      {"a released buffer gets what changed while it was held and after",
       {Send{0, {kAll}}, Change{kA}, Send{1, {kAll}}, Release{0}, Change{kB}, Send{0, {kA, kB}}}},
      {"of two released buffers, the one sent last: it missed least",
       {Send{0, {kAll}}, Change{kA}, Send{1, {kAll}}, Release{0}, Release{1}, Change{kB}, Send{1, {kB}}}},
      {"a buffer sent again at once misses nothing",
       {Send{0, {kAll}}, Release{0}, Send{0, {}}}},
      {"what lies off the picture is no change", {Send{0, {kAll}}, Release{0}, Change{Rect{100, 0, 120, 10}}, Change{kC},
                                                   Send{0, {kC}}}},
      {"pieces that touch are one piece", {Send{0, {kAll}}, Release{0}, Change{Rect{10, 10, 20, 20}},
                                            Change{Rect{20, 10, 30, 20}}, Send{0, {Rect{10, 10, 30, 20}}}}},
  };
  for (const Case& c : cases) Play(c);
}

}  // namespace
}  // namespace tamaro::wayland
