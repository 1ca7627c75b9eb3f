// The X server's idle time (the MIT-SCREEN-SAVER extension), for idle start
// on an X11 desktop without GNOME's idle monitor. The server's count starts
// again at every input and whenever a client resets the server's screen
// saver, as video players do while they play. The connection is watched
// all the time: a server that goes away is seen at once, not at the next
// reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/event_loop.h"
#include "shell/idle_start.h"

struct xcb_connection_t;

namespace tamaro::linux_idle {

class X11Idle : public linux_env::LoopSource {
 public:
  // Tells `rules` what each reading means. Null, with `why`, where the
  // display does not answer or has no MIT-SCREEN-SAVER.
  static std::unique_ptr<X11Idle> Open(std::uint32_t seconds, IdleStart& rules, std::string& why);
  ~X11Idle() override;

  int fd() const override;
  int timeout() const override;
  bool Run(short revents, std::string& lost) override;

 private:
  X11Idle(std::uint32_t seconds, IdleStart& rules) : readings_(seconds, rules) {}
  bool Look();

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  IdleReadings readings_;
  std::uint64_t next_look_ = 0;  // milliseconds on the monotonic clock
};

}  // namespace tamaro::linux_idle
