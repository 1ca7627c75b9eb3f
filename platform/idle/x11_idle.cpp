/*
 * Asks the X server how long ago the last input was, at moments that depend on the previous
 * answer. Open() makes the first look due at once; the loop then sleeps for timeout() and calls
 * Run(), which calls Look() when next_look_ has come. Look() hands the idle time to the readings
 * and gets back how many milliseconds to wait.
 */
#include "platform/idle/x11_idle.h"

#include <cstdlib>
#include <ctime>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace tamaro::linux_idle {
namespace {

constexpr const char* kLost = "the connection to the X display was lost";

std::uint64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

}  // namespace

std::unique_ptr<X11Idle> X11Idle::Open(std::uint32_t seconds, IdleStart& rules, std::string& why) {
  std::unique_ptr<X11Idle> watch(new X11Idle(seconds, rules));
  int screen_number = 0;
  watch->connection_ = xcb_connect(nullptr, &screen_number);
  // xcb_connect() returns an object even when it fails, so the error is asked for separately, and
  // the destructor disconnects that object too.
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
  // Steps to the default screen of the display name: for screen 1 the iterator moves once.
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    why = "the X display has no screen";
    return nullptr;
  }
  watch->root_ = screens.data->root;
  watch->next_look_ = NowMilliseconds();  // the first look once the loop runs
  return watch;
}

X11Idle::~X11Idle() {
  if (connection_) xcb_disconnect(connection_);
}

int X11Idle::fd() const { return xcb_get_file_descriptor(connection_); }

int X11Idle::timeout() const {
  const std::uint64_t now = NowMilliseconds();
  // With next_look_ at 5000 and now at 4200 this is 800. A moment already past gives 0, since the
  // loop takes a negative number as no limit.
  return next_look_ <= now ? 0 : static_cast<int>(next_look_ - now);
}

// The connection asks for no events: what comes on it is the server going
// away (or an error, read and dropped).
bool X11Idle::Run(short revents, std::string& lost) {
  // Comes before the error check, because reading is what lets xcb notice that the server closed
  // the connection.
  if (revents) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }
  if (xcb_connection_has_error(connection_) || (revents & (POLLHUP | POLLERR))) {
    lost = kLost;
    return false;
  }
  if (NowMilliseconds() >= next_look_ && !Look()) {
    lost = kLost;
    return false;
  }
  return true;
}

// Reads the idle time, tells what it means, and comes back when it could
// next mean something else.
bool X11Idle::Look() {
  // Blocks until the server replies. Null means an error or a broken connection, and Run() reports
  // either as a lost display. The reply is the caller's to free.
  xcb_screensaver_query_info_reply_t* info =
      xcb_screensaver_query_info_reply(connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
  if (!info) return false;
  const std::uint64_t idle_milliseconds = info->ms_since_user_input;
  std::free(info);
  const std::uint64_t now = NowMilliseconds();
  next_look_ = now + readings_.Read(now, idle_milliseconds);
  return true;
}

}  // namespace tamaro::linux_idle
