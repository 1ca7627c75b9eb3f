// A saver window's picture and the way it reaches the display: the
// presenter a front-end makes for the window, and the surface drawn into the
// presenter's memory (or into memory of its own where the presenter has
// none). The canvas owns both and rebuilds both in one Resize, the presenter
// first, so that no surface ever outlives the memory it draws into.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "surface/surface.h"

namespace tamaro {

// How a front-end shows a window's picture: from memory the display reads
// (X11 shared memory, Wayland buffers), or by asking the toolkit to paint the
// changed area from the surface (Qt's paint, GDI's WM_PAINT). Where the
// display reads the memory drawn into, the presenter says so when it sends a
// picture, and reports when the display has taken it: until then the pixels
// must not change.
class Presenter {
 public:
  // The report that the display has taken the pictures sent, at `now` on
  // the clock a front-end stamps its reports with.
  using TakenReport = std::function<void(double now)>;

  virtual ~Presenter() = default;
  // The memory a surface of the presenter's size draws into, or null: the
  // surface keeps its own pixels and the presenter reads them from there.
  // Once the display has taken a picture it may be other memory than
  // before, holding the same picture (the display reads one buffer while
  // the next is drawn).
  virtual std::uint32_t* pixels() { return nullptr; }
  // Shows the pieces of the surface that changed. True while the display
  // reads the memory drawn into, until the presenter reports it taken. A
  // presenter that held a picture reports it taken whenever it no longer
  // holds it, in the middle of a Present or an Expose too.
  virtual bool Present(const Surface& surface, const ChangedRegion& changed) = 0;
  // The window was uncovered: shows that rectangle of the picture again.
  // True as for Present: whether the display reads the memory now.
  virtual bool Expose(const Surface& surface, const Rect& area) = 0;

  // Where its reports go (the canvas's).
  void set_taken(TakenReport taken) { taken_ = std::move(taken); }

 protected:
  void Taken(double now) {
    if (taken_) taken_(now);
  }

 private:
  TakenReport taken_;
};

class Canvas {
 public:
  using PresenterMaker = std::function<std::unique_ptr<Presenter>(int width, int height)>;

  // A new presenter and a new surface of `width` x `height` device pixels
  // at the display's DPI and device pixel ratio, drawing in points with the
  // text hook. The pen settings belong to the window: they carry over.
  // `taken` hears the presenter's reports that the display took a picture
  // it was reading.
  void Resize(int width, int height, double dpi, double dpr, const PresenterMaker& make, TextHook text,
              Presenter::TakenReport taken = {});

  Surface& surface() { return *surface_; }
  const Surface& surface() const { return *surface_; }
  // True while the display still reads the memory the surface draws into:
  // frames wait. Once the presenter reports it taken, the surface draws on
  // in the memory the presenter gives.
  bool held() const { return held_; }
  // What changed since the last call goes to the display; nothing drawn,
  // nothing sent.
  void Present();
  void Expose(const Rect& area);

 private:
  void FollowPresenter();

  std::unique_ptr<Presenter> presenter_;  // before the surface: it outlives it
  std::unique_ptr<Surface> surface_;
  bool held_ = false;
};

}  // namespace tamaro
