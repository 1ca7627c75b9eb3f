#include "tools/render/render_run.h"

#include <utility>

#include "engine/pacing.h"

namespace tamaro::render {

RenderRun::RenderRun(Surface& surface, std::uint64_t seed, std::string test_request)
    : seed_(seed), test_request_(std::move(test_request)), session_(static_cast<SessionOutput&>(*this)) {
  window_ = session_.AddWindow(surface);
  session_.on_block_start = [this](WindowId, int block) {
    current_block_ = block;
    ++blocks_started_;
  };
  run_time().on_block_end = [this](int) {
    if (++blocks_done_ == blocks_) run_time().RequestStop();
  };
  session_.Activated();
}

bool RenderRun::Frame() {
  if (blocks_done_ >= blocks_) return false;
  const bool running = session_.RunFrame();
  ++frames_;
  now_ = static_cast<double>(frames_) * pacing::kFrameSeconds;
  return running;
}

void RenderRun::Restart() {
  session_.KeyDown(window_);
  session_.HintKeyPress(U' ');
}

}  // namespace tamaro::render
