#include "tools/render/render_run.h"

#include <utility>

#include "engine/pacing.h"

namespace tamaro::render {

// The seed given, the test request given, and the renderer's watch on the
// blocks.
ScreensSettings RenderRun::Settings(std::uint64_t seed, std::string test_request) {
  ScreensSettings settings;
  settings.fixed_seed = seed;
  settings.test_request = [request = std::move(test_request)] { return request; };
  settings.block_watch = this;
  return settings;
}

RenderRun::RenderRun(int width, int height, TextHook text, std::uint64_t seed, std::string test_request)
    : text_(std::move(text)), screens_(static_cast<FrontEnd&>(*this), Settings(seed, std::move(test_request))) {
  const Monitor monitor{1, Rect{0, 0, width, height}, width, height, 96.0, 1.0, true};
  screens_.MonitorsChanged({&monitor, 1}, now_);
  screens_.Show(Point{}, now_);
}

// The clock stands in the middle of the frame to run, so that the pacing
// clock finds exactly that one due.
bool RenderRun::Frame() {
  if (blocks_done_ >= blocks_) return false;
  now_ = (static_cast<double>(frames_) + 0.5) * pacing::kFrameSeconds;
  screens_.Wake(now_);
  ++frames_;
  return true;  // the chain has no end: the frame that ended the last block is shown too
}

// From the end of the last frame shown: the next frame is the new run's first.
void RenderRun::Restart() {
  now_ = static_cast<double>(frames_) * pacing::kFrameSeconds;
  screens_.KeyOnSaver(KeyPress{0, 0, Point{}, now_});
  screens_.KeyOnHint(KeyPress{0, U' ', Point{}, now_});
}

void RenderRun::BlockStarted(WindowId, int block) {
  current_block_ = block;
  ++blocks_started_;
}

bool RenderRun::BlockEnded(WindowId, int) { return ++blocks_done_ < blocks_; }

}  // namespace tamaro::render
