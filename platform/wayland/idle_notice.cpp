/*
 * Listens for the compositor's idle and resumed events and passes them to the idle-start rules.
 * Open connects, lets the registry handler collect the seat and the idle protocols, and then asks
 * one of them for a timeout on that seat. The listeners get the notice itself as their data, so it
 * has to stay at one address, which the unique_ptr provides. Every failure returns null, and the
 * destructor cleans up what had been bound by then.
 */
#include "platform/wayland/idle_notice.h"

#include <algorithm>
#include <string_view>

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/wayland/connection.h"

namespace tamaro::wayland {

struct IdleListeners {
  static IdleNotice& Of(void* data) { return *static_cast<IdleNotice*>(data); }
  static constexpr ext_idle_notification_v1_listener kNotification{
      [](void* data, ext_idle_notification_v1*) { Of(data).rules_.Idle(); },
      [](void* data, ext_idle_notification_v1*) { Of(data).rules_.Active(); }};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeout{
      [](void* data, org_kde_kwin_idle_timeout*) { Of(data).rules_.Idle(); },
      [](void* data, org_kde_kwin_idle_timeout*) { Of(data).rules_.Active(); }};
};

IdleNotice::IdleNotice(IdleStart& rules) : rules_(rules) {}

std::unique_ptr<IdleNotice> IdleNotice::Open(std::uint32_t seconds, IdleStart& rules, bool& no_display,
                                             std::string& why) {
  // Set true only where the display is absent or does not answer; a missing protocol or seat
  // leaves it false, so the caller can tell the cases apart by more than the text.
  no_display = false;
  std::unique_ptr<IdleNotice> notice(new IdleNotice(rules));
  notice->connection_ = Connection::Open(why);
  if (!notice->connection_) {
    no_display = true;
    return nullptr;
  }
  notice->connection_->speaker = kIdleSpeaker;
  // The handler outlives this function inside the connection, so it refers to the heap object and
  // not to the local `notice`.
  IdleNotice& self = *notice;
  auto take = [&self](wl_registry* registry, std::uint32_t name, std::string_view what, std::uint32_t) {
    // Only the first seat is kept. Another one matches no later branch and is refused with false.
    if (what == wl_seat_interface.name && !self.seat_) {
      self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (what == ext_idle_notifier_v1_interface.name) {
      self.notifier_ = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (what == org_kde_kwin_idle_interface.name) {
      self.kde_idle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    } else {
      return false;
    }
    return true;
  };
  // The checks below depend on this call: its roundtrips are what fill the seat and protocol
  // pointers.
  if (!notice->connection_->Start({take}, nullptr)) {
    no_display = true;
    why = "the Wayland display does not answer";
    return nullptr;
  }
  if (!notice->notifier_ && !notice->kde_idle_) {
    why = "the compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
    return nullptr;
  }
  if (!notice->seat_) {
    why = "the compositor has no seat to watch";
    return nullptr;
  }
  // Both protocols count in milliseconds: 300 seconds become 300000.
  const std::uint32_t timeout = seconds * 1000;
  if (notice->notifier_) {
    notice->notification_ = ext_idle_notifier_v1_get_idle_notification(notice->notifier_, timeout, notice->seat_);
    ext_idle_notification_v1_add_listener(notice->notification_, &IdleListeners::kNotification, notice.get());
  } else {
    notice->kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(notice->kde_idle_, notice->seat_, timeout);
    org_kde_kwin_idle_timeout_add_listener(notice->kde_timeout_, &IdleListeners::kKdeTimeout, notice.get());
  }
  notice->connection_->Listen();
  return notice;
}

// This body runs before the `connection_` member is destroyed, so the proxies go while their
// display is still open. The tests for null matter because Open can give up with only some of them
// bound, and the notification goes before the notifier that made it.
IdleNotice::~IdleNotice() {
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kde_timeout_) org_kde_kwin_idle_timeout_release(kde_timeout_);
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
  if (seat_) wl_seat_destroy(seat_);
}

}  // namespace tamaro::wayland
