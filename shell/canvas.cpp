/*
 * Rebuilds a window's presenter and surface together, and sends the surface's changes through the
 * presenter. Held starts with a Present or an Expose that returns true and ends with the
 * presenter's report, after which the surface moves to the memory the presenter then names.
 */
#include "shell/canvas.h"

#include <algorithm>
#include <utility>

namespace tamaro {

void Canvas::Resize(int width, int height, double dpi, double dpr, const PresenterMaker& make, TextHook text,
                    Presenter::TakenReport taken) {
  width = std::max(1, width);
  height = std::max(1, height);
  const int draw_width = surface_ ? surface_->draw_width() : 1;
  const int draw_mode = surface_ ? surface_->draw_mode() : kCopyPen;
  // The surface goes first, as it may draw into the old presenter's memory.
  surface_.reset();
  presenter_.reset();
  held_ = false;
  presenter_ = make(width, height);
  if (presenter_)
    presenter_->set_taken([this, taken = std::move(taken)](double now) {
      held_ = false;
      FollowPresenter();
      if (taken) taken(now);
    });
  std::uint32_t* shared = presenter_ ? presenter_->pixels() : nullptr;
  surface_ = shared ? std::make_unique<Surface>(width, height, ScaleUnit::Points, dpi, dpr, shared)
                    : std::make_unique<Surface>(width, height, ScaleUnit::Points, dpi, dpr);
  surface_->SetTextHook(std::move(text));
  surface_->SetDrawWidth(draw_width);
  surface_->SetDrawMode(draw_mode);
}

void Canvas::Present() {
  const ChangedRegion changed = surface_->TakeChangedRegion();
  if (changed.empty() || !presenter_) return;
  // The presenter may report inside this call and clear held_; the returned value is written
  // afterwards and is the one that counts.
  held_ = presenter_->Present(*surface_, changed);
  if (!held_) FollowPresenter();
}

void Canvas::Expose(const Rect& area) {
  if (!presenter_) return;
  held_ = presenter_->Expose(*surface_, area);
  if (!held_) FollowPresenter();
}

// The surface draws on where the presenter now keeps the picture.
void Canvas::FollowPresenter() {
  // Null means the surface keeps its own pixels, and an unchanged address needs no move.
  if (std::uint32_t* pixels = presenter_->pixels(); pixels && pixels != surface_->pixels()) surface_->MovePixels(pixels);
}

}  // namespace tamaro
