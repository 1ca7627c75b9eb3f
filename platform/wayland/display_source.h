// A Wayland connection on a loop: libwayland's one-thread reading, written
// once for every program here. Before the loop sleeps everything read is
// handled, a read is prepared and what was asked is sent (once a wake);
// when the compositor writes, the read. A socket too full to take every
// request waits for room on the loop, never in a sleep of its own.
#pragma once

#include <string>

#include "platform/linux/event_loop.h"

struct wl_display;

namespace tamaro::wayland {

class DisplaySource : public linux_env::LoopSource {
 public:
  static constexpr const char* kLost = "the connection to the Wayland display was lost";

  explicit DisplaySource(wl_display* display) : display_(display) {}
  ~DisplaySource() override;
  DisplaySource(const DisplaySource&) = delete;
  DisplaySource& operator=(const DisplaySource&) = delete;

  int fd() const override;
  short events() const override;
  bool BeforeSleep(std::string& lost) override;
  bool Run(short revents, std::string& lost) override;

 private:
  bool Flush(std::string& lost);

  wl_display* display_;
  bool reading_ = false;     // between wl_display_prepare_read and the read or its cancel
  bool unsent_ = false;      // requests wait for room on the socket
};

}  // namespace tamaro::wayland
