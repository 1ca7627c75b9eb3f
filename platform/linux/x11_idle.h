// The X server's idle time (the MIT-SCREEN-SAVER extension), for idle start
// on an X11 desktop without GNOME's idle monitor. The server's count starts
// again at every input and whenever a client resets the server's screen
// saver, as video players do while they play.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/idle_start.h"

struct xcb_connection_t;

namespace tamaro::linux_idle {

class X11Idle : public QObject {
 public:
  // Tells `rules` what each reading means. Null, with `why`, where the display does not answer or has no
  // MIT-SCREEN-SAVER. A display that goes away later ends the program with
  // one line and status 1.
  static std::unique_ptr<X11Idle> Open(std::uint32_t seconds, IdleStart& rules, std::string& why);
  ~X11Idle() override;

 private:
  explicit X11Idle(IdleStart& rules) : rules_(rules) {}
  void Look();

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t seconds_ = 0;
  QTimer timer_;
  IdleStart& rules_;
};

}  // namespace tamaro::linux_idle
