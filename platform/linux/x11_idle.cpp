/*
 * Polls the X server's idle time over a connection of its own and tells the idle rules Idle or
 * Active after each reading. Open checks the connection, the extension and the screen, then starts
 * a single-shot timer; Look starts it again after each reading with the delay NextIdleLook gives,
 * so the polling needs a running Qt event loop.
 */
#include "platform/linux/x11_idle.h"

#include <cstdlib>
#include <iostream>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace tamaro::linux_idle {

std::unique_ptr<X11Idle> X11Idle::Open(std::uint32_t seconds, IdleStart& rules, std::string& why) {
  // Made before the connection so that each early return below disconnects through the destructor;
  // xcb wants that even for a connection that failed.
  std::unique_ptr<X11Idle> watch(new X11Idle(rules));
  int screen_number = 0;
  watch->connection_ = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(watch->connection_)) {
    why = "cannot open the X display";
    return nullptr;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(watch->connection_, &xcb_screensaver_id);
  if (!extension || !extension->present) {
    why = "the X display has no MIT-SCREEN-SAVER extension to tell its idle time";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(watch->connection_));
  // Steps to the display's default screen: for number 1 of two screens it moves once and rem falls
  // from 2 to 1. A number past the last screen leaves rem at 0.
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    why = "the X display has no screen";
    return nullptr;
  }
  watch->root_ = screens.data->root;
  watch->seconds_ = seconds;
  watch->timer_.setSingleShot(true);
  watch->timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&watch->timer_, &QTimer::timeout, watch.get(), [w = watch.get()] { w->Look(); });
  watch->timer_.start(0);  // the first look from the loop, once the mode has said what it waits for
  return watch;
}

X11Idle::~X11Idle() {
  if (connection_) xcb_disconnect(connection_);
}

// Reads the idle time, says what it means, and comes back when it could
// next mean something else.
void X11Idle::Look() {
  xcb_screensaver_query_info_reply_t* info =
      xcb_screensaver_query_info_reply(connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
  if (!info) {
    std::cerr << kIdleSpeaker << "the connection to the X display was lost\n";
    std::_Exit(1);
  }
  const std::uint64_t idle_milliseconds = info->ms_since_user_input;
  std::free(info);
  if (IsIdle(idle_milliseconds, seconds_))
    rules_.Idle();
  else
    rules_.Active();
  timer_.start(static_cast<int>(NextIdleLook(idle_milliseconds, seconds_)));
}

}  // namespace tamaro::linux_idle
