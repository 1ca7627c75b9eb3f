#include "shell/canvas.h"

#include <algorithm>
#include <utility>

namespace tamaro {

void Canvas::Resize(int width, int height, double dpi, double dpr, const PresenterMaker& make, TextHook text) {
  width = std::max(1, width);
  height = std::max(1, height);
  const int draw_width = surface_ ? surface_->draw_width() : 1;
  const int draw_mode = surface_ ? surface_->draw_mode() : kCopyPen;
  surface_.reset();
  presenter_.reset();
  presenter_ = make(width, height);
  std::uint32_t* shared = presenter_ ? presenter_->pixels() : nullptr;
  surface_ = shared ? std::make_unique<Surface>(width, height, ScaleUnit::Points, dpi, dpr, shared)
                    : std::make_unique<Surface>(width, height, ScaleUnit::Points, dpi, dpr);
  surface_->SetTextHook(std::move(text));
  surface_->SetDrawWidth(draw_width);
  surface_->SetDrawMode(draw_mode);
}

bool Canvas::Busy() {
  if (!presenter_) return false;
  if (presenter_->Busy()) return true;
  if (std::uint32_t* pixels = presenter_->pixels(); pixels && pixels != surface_->pixels()) surface_->MovePixels(pixels);
  return false;
}

void Canvas::Present() {
  const ChangedRegion changed = surface_->TakeChangedRegion();
  if (!changed.empty() && presenter_) presenter_->Present(*surface_, changed);
}

void Canvas::Expose(const Rect& area) {
  if (presenter_) presenter_->Expose(*surface_, area);
}

}  // namespace tamaro
