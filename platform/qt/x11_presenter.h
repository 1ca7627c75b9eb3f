// Presents a surface into an X11 window through the MIT-SHM extension: the
// surface's pixels live in shared memory that the X server reads, and each
// frame sends one put-image request for each changed rectangle, with no
// round trip and no second copy of the picture. Where that cannot be had,
// the toolkit's path: Qt paints the changed area from the surface.
#pragma once

#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/canvas.h"

struct xcb_connection_t;

namespace tamaro::qt {

class X11ShmPresenter;

// The second connection that pictures go to the server on, and the word of
// the server that it has read a segment's picture. The server's words wait
// on this connection until a frame looks, rather than waking Qt's event
// thread and then the program once a frame. One for the program's windows.
class ShmDisplay {
 public:
  // None, with the reason, where the display is not X11 or no second
  // connection can be opened.
  static std::unique_ptr<ShmDisplay> Open(std::string& why);
  ~ShmDisplay();
  ShmDisplay(const ShmDisplay&) = delete;
  ShmDisplay& operator=(const ShmDisplay&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  // Reads what the server has said, without waiting, and tells each
  // presenter whose picture it has read.
  void ReadCompletions();
  void Add(std::uint32_t segment, X11ShmPresenter* presenter) { segments_[segment] = presenter; }
  void Remove(std::uint32_t segment) { segments_.erase(segment); }
  void set_completion_event(std::uint8_t event) { completion_event_ = event; }

 private:
  explicit ShmDisplay(xcb_connection_t* connection) : connection_(connection) {}
  xcb_connection_t* connection_;
  std::uint8_t completion_event_ = 0;
  std::map<std::uint32_t, X11ShmPresenter*> segments_;
};

class X11ShmPresenter : public Presenter {
 public:
  // A presenter for X window `window` of `width` x `height` pixels, or none,
  // with the reason, where the display lacks MIT-SHM 1.2 (a remote display
  // cannot share memory), the window's pixels are not 24-bit true colour,
  // or the memory cannot be had.
  static std::unique_ptr<X11ShmPresenter> Create(ShmDisplay& display, std::uint32_t window, int width, int height,
                                              std::string& why);
  ~X11ShmPresenter() override;
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  std::uint32_t* pixels() override { return pixels_; }
  // Asked once a frame: a frame waits a few at most (the server is slow, or
  // the window went), and the pace makes up for it on the next ones.
  bool Busy() override;
  void Present(const Surface& surface, const ChangedRegion& changed) override;
  void Expose(const Surface& surface, const Rect& area) override;
  void Completed() { busy_ = false; }

 private:
  struct Impl;
  X11ShmPresenter() = default;
  void Send(const ChangedRegion& region);

  std::uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  bool busy_ = false;
  int frames_waited_ = 0;
  std::unique_ptr<Impl> impl_;
};

// Qt's own path: the window repaints the changed area (in its logical
// pixels) from the surface.
class QtPaintPresenter : public Presenter {
 public:
  using Update = std::function<void(const QRect& logical)>;
  QtPaintPresenter(Update update, double dpr) : update_(std::move(update)), dpr_(dpr) {}
  void Present(const Surface& surface, const ChangedRegion& changed) override;
  void Expose(const Surface& surface, const Rect& area) override;

 private:
  Update update_;
  double dpr_;
};

// The presenter for native window `window`: from shared memory where
// `display` can give it, else Qt's path (`no_display` says why there is
// no display to share memory with). `shared` says which it is, `why` why
// it had to be Qt's.
std::unique_ptr<Presenter> PresenterFor(ShmDisplay* display, std::string_view no_display, std::uint32_t window, int width, int height,
                                        double dpr, QtPaintPresenter::Update update, bool& shared, std::string& why);

}  // namespace tamaro::qt
