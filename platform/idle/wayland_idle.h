// The compositor's notices of the session's idle time, for idle start:
// ext_idle_notifier_v1 where it offers it, else KDE's org_kde_kwin_idle.
// Both leave idle unsaid while a client inhibits idle (a video playing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/event_loop.h"
#include "platform/wayland/display_source.h"
#include "shell/idle_start.h"

struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_display;
struct wl_registry;
struct wl_seat;

namespace tamaro::linux_idle {

class WaylandIdle : public linux_env::LoopSource {
 public:
  // Watches the compositor of WAYLAND_DISPLAY for `seconds` without input
  // and tells `rules`. Null where it cannot: `why` says whether the display
  // does not answer (`no_display`) or offers neither protocol.
  static std::unique_ptr<WaylandIdle> Open(std::uint32_t seconds, IdleStart& rules, bool& no_display,
                                           std::string& why);
  WaylandIdle(const WaylandIdle&) = delete;
  WaylandIdle& operator=(const WaylandIdle&) = delete;
  ~WaylandIdle() override;

  IdleSource source() const { return notifier_ ? IdleSource::IdleNotify : IdleSource::KdeIdle; }

  int fd() const override;
  short events() const override;
  bool BeforeSleep(std::string& lost) override;
  bool Run(short revents, std::string& lost) override;

 private:
  explicit WaylandIdle(IdleStart& rules) : rules_(rules) {}
  friend struct WaylandIdleListeners;

  IdleStart& rules_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
  std::unique_ptr<wayland::DisplaySource> reader_;
};

}  // namespace tamaro::linux_idle
