// The compositor's notices of the session's idle time, for idle start:
// ext_idle_notifier_v1 where it offers it, else KDE's org_kde_kwin_idle.
// Both leave idle unsaid while a client inhibits idle (a video playing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/idle_start.h"

struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_seat;

namespace tamaro::wayland {

class Connection;

class IdleNotice {
 public:
  // Watches the compositor of WAYLAND_DISPLAY for `seconds` without input
  // and tells `rules`. Null where it cannot: `why` says whether the display does not answer
  // (`no_display`) or offers neither protocol. A compositor that goes away
  // later ends the program with one line and status 1.
  static std::unique_ptr<IdleNotice> Open(std::uint32_t seconds, IdleStart& rules, bool& no_display,
                                          std::string& why);
  IdleNotice(const IdleNotice&) = delete;
  IdleNotice& operator=(const IdleNotice&) = delete;
  ~IdleNotice();

  IdleSource source() const { return notifier_ ? IdleSource::IdleNotify : IdleSource::KdeIdle; }

 private:
  explicit IdleNotice(IdleStart& rules);
  friend struct IdleListeners;

  std::unique_ptr<Connection> connection_;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
  IdleStart& rules_;
};

}  // namespace tamaro::wayland
