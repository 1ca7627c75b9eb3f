// Presents a surface into an X11 window through the MIT-SHM extension: the
// surface's pixels live in shared memory that the X server reads, and each
// frame sends one put-image request for each changed rectangle, with no
// round trip and no second copy of the picture. The server's word that it
// has read the memory is the presenter's report that its frame was taken.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "shell/canvas.h"

struct xcb_connection_t;

namespace tamaro::x11 {

class ShmPresenter;

// The second connection that pictures go to the server on, and the server's
// words that it has read a segment's picture (or could not: the window
// went). A front-end watches fd() and calls Read when the server writes.
// One for the program's windows.
class ShmDisplay {
 public:
  // None, with the reason, where no second connection can be opened to the
  // display that `windows` (the connection the windows are made on) talks
  // to; none where there is no such connection (the display is not X11).
  static std::unique_ptr<ShmDisplay> Open(xcb_connection_t* windows, std::string& why);
  ~ShmDisplay();
  ShmDisplay(const ShmDisplay&) = delete;
  ShmDisplay& operator=(const ShmDisplay&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_connection_t* windows() const { return windows_; }
  int fd() const;
  // Reads what the server has said, without waiting, and reports to each
  // presenter whose picture it has read, at `now`.
  void Read(double now);
  void Add(std::uint32_t segment, ShmPresenter* presenter) { segments_[segment] = presenter; }
  void Remove(std::uint32_t segment) { segments_.erase(segment); }
  void set_completion_event(std::uint8_t event) { completion_event_ = event; }

 private:
  ShmDisplay(xcb_connection_t* windows, xcb_connection_t* connection) : windows_(windows), connection_(connection) {}
  xcb_connection_t* windows_;
  xcb_connection_t* connection_;
  std::uint8_t completion_event_ = 0;
  std::map<std::uint32_t, ShmPresenter*> segments_;
};

class ShmPresenter : public Presenter {
 public:
  // A presenter for X window `window` of `width` x `height` pixels, or none,
  // with the reason, where the display lacks MIT-SHM 1.2 (a remote display
  // cannot share memory), the window's pixels are not 24-bit true colour,
  // or the memory cannot be had.
  static std::unique_ptr<ShmPresenter> Create(ShmDisplay& display, std::uint32_t window, int width, int height,
                                              std::string& why);
  ~ShmPresenter() override;
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  std::uint32_t* pixels() override { return pixels_; }
  // The display reads the memory until its word comes (Completed).
  bool Present(const Surface& surface, const ChangedRegion& changed) override;
  bool Expose(const Surface& surface, const Rect& area) override;
  // The server has read the pictures sent (or given up on them: the window
  // went); the frames sent before are taken once every one is.
  void Completed(double now);
  std::uint32_t window() const;

 private:
  struct Impl;
  ShmPresenter() = default;
  bool Send(const ChangedRegion& region);

  std::uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  int sent_ = 0;  // pictures sent whose word has not come
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamaro::x11
