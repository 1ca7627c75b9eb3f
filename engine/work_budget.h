// The pacing budget: how much work a run may do before it suspends at its
// next DoEvents. Work is DoEvents calls and pixels written, weighed by the
// constants in pacing.h, never time.
#pragma once

#include <cstdint>

#include "engine/pacing.h"
#include "surface/surface.h"

namespace tamaro {

class WorkBudget {
 public:
  // A new grant of `budget` work units, counted from the surface's pixel
  // counts and the number of DoEvents so far.
  void Grant(std::int64_t budget, const Surface& surface, std::uint64_t doevents) {
    budget_ = budget;
    at_doevents_ = doevents;
    at_pixels_ = surface.pixels_written();
    at_merged_ = surface.merged_pixels_written();
    frame_over_ = false;
  }
  // The run read the clock: it waits for time to pass, so its frame ends at
  // the next DoEvents.
  void EndFrame() { frame_over_ = true; }

  // At a DoEvents (already counted in `doevents`): true while the run may
  // go on without suspending.
  bool Lasts(const Surface& surface, std::uint64_t doevents) const {
    if (frame_over_) return false;
    const auto calls = static_cast<std::int64_t>(doevents - at_doevents_);
    if (calls >= pacing::kMaxDoEventsPerResume) return false;
    const auto merged = static_cast<std::int64_t>(surface.merged_pixels_written() - at_merged_);
    const auto copied = static_cast<std::int64_t>(surface.pixels_written() - at_pixels_) - merged;
    return calls * pacing::kDoEventsCost + copied + merged * pacing::kMergedPixelCost < budget_;
  }

 private:
  std::int64_t budget_ = 0;
  std::uint64_t at_doevents_ = 0, at_pixels_ = 0, at_merged_ = 0;
  bool frame_over_ = false;
};

}  // namespace tamaro
