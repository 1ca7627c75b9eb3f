/*
 * Turns the compositor's idle and resumed events into Idle() and Active() calls on the rules.
 * Open() connects, gathers the seat and the idle globals in one roundtrip, and asks one of the two
 * protocols for a notification. After that the loop drives the connection through the forwarding
 * methods at the end, which hand everything to the display reader. The listeners hold a raw
 * pointer to the object, so it must live as long as its proxies do.
 */
#include "platform/idle/wayland_idle.h"

#include <string_view>

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace tamaro::linux_idle {

struct WaylandIdleListeners {
  static WaylandIdle& Of(void* data) { return *static_cast<WaylandIdle*>(data); }
  // Called for each global the registry announces, first during Open()'s roundtrip. Everything is
  // bound at version 1, and the null checks keep the first of each kind, so a second seat is not
  // watched.
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    WaylandIdle& self = Of(data);
    const std::string_view what = interface;
    if (what == wl_seat_interface.name && !self.seat_)
      self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (what == ext_idle_notifier_v1_interface.name && !self.notifier_)
      self.notifier_ =
          static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (what == org_kde_kwin_idle_interface.name && !self.kde_idle_)
      self.kde_idle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
  static constexpr ext_idle_notification_v1_listener kNotification{
      [](void* data, ext_idle_notification_v1*) { Of(data).rules_.Idle(); },
      [](void* data, ext_idle_notification_v1*) { Of(data).rules_.Active(); }};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeout{
      [](void* data, org_kde_kwin_idle_timeout*) { Of(data).rules_.Idle(); },
      [](void* data, org_kde_kwin_idle_timeout*) { Of(data).rules_.Active(); }};
};

std::unique_ptr<WaylandIdle> WaylandIdle::Open(std::uint32_t seconds, IdleStart& rules, bool& no_display,
                                               std::string& why) {
  no_display = false;
  // Owned from the start, so each early return below releases what was made so far through the
  // destructor.
  std::unique_ptr<WaylandIdle> watch(new WaylandIdle(rules));
  watch->display_ = wl_display_connect(nullptr);
  if (!watch->display_) {
    no_display = true;
    why = "cannot open the Wayland display";
    return nullptr;
  }
  watch->reader_ = std::make_unique<wayland::DisplaySource>(watch->display_);
  watch->registry_ = wl_display_get_registry(watch->display_);
  wl_registry_add_listener(watch->registry_, &WaylandIdleListeners::kRegistry, watch.get());
  // Waits until the server has worked through the registry request. Without it the members checked
  // below would still be null.
  if (wl_display_roundtrip(watch->display_) < 0) {
    no_display = true;
    why = "the Wayland display does not answer";
    return nullptr;
  }
  // `no_display` stays false from here on: the display works, so a caller can still try another
  // source of idle notices.
  if (!watch->notifier_ && !watch->kde_idle_) {
    why = "the compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
    return nullptr;
  }
  if (!watch->seat_) {
    why = "the compositor has no seat to watch";
    return nullptr;
  }
  // Both protocols count in milliseconds: 300 seconds become 300000.
  const std::uint32_t timeout = seconds * 1000;
  if (watch->notifier_) {
    watch->notification_ = ext_idle_notifier_v1_get_idle_notification(watch->notifier_, timeout, watch->seat_);
    ext_idle_notification_v1_add_listener(watch->notification_, &WaylandIdleListeners::kNotification, watch.get());
  } else {
    watch->kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(watch->kde_idle_, watch->seat_, timeout);
    org_kde_kwin_idle_timeout_add_listener(watch->kde_timeout_, &WaylandIdleListeners::kKdeTimeout, watch.get());
  }
  return watch;
}

// The reader and the proxies go before wl_display_disconnect(), which frees the connection they
// belong to. After a failed connect display_ is null and there is nothing to release.
WaylandIdle::~WaylandIdle() {
  if (!display_) return;
  reader_.reset();
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kde_timeout_) org_kde_kwin_idle_timeout_release(kde_timeout_);
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

// These four use reader_ unchecked: Open() sets it before it hands out an object.
int WaylandIdle::fd() const { return reader_->fd(); }
short WaylandIdle::events() const { return reader_->events(); }
bool WaylandIdle::BeforeSleep(std::string& lost) { return reader_->BeforeSleep(lost); }
bool WaylandIdle::Run(short revents, std::string& lost) { return reader_->Run(revents, lost); }

}  // namespace tamaro::linux_idle
