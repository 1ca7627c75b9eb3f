/*
 * Tells whether a window can be seen, from two sources: DPMS power, which the caller must ask for
 * through DpmsWatch, and visibility events, which arrive once SelectVisibility has run.
 */
#include "platform/x11/seen.h"

#include <cstdlib>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

namespace tamaro::x11 {

bool DpmsLit(const xcb_dpms_info_reply_t& reply) {
  // With DPMS disabled the power level is not looked at.
  return !reply.state || reply.power_level == XCB_DPMS_DPMS_MODE_ON;
}

bool VisibilitySeen(const xcb_visibility_notify_event_t& event) {
  return event.state != XCB_VISIBILITY_FULLY_OBSCURED;
}

void SelectVisibility(xcb_connection_t* connection, std::uint32_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  if (!attributes) return;
  // The new mask replaces this client's old one, so it starts from the events already selected;
  // the visibility bit alone would silence the rest.
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  std::free(attributes);
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
}

DpmsWatch::DpmsWatch(xcb_connection_t* connection) : connection_(connection) {
  const xcb_query_extension_reply_t* extension = connection_ ? xcb_get_extension_data(connection_, &xcb_dpms_id) : nullptr;
  // The extension data belongs to xcb's cache and is not freed here.
  present_ = extension && extension->present;
}

std::optional<bool> DpmsWatch::Lit() {
  if (!present_) return std::nullopt;
  xcb_dpms_info_reply_t* reply = xcb_dpms_info_reply(connection_, xcb_dpms_info(connection_), nullptr);
  if (!reply) return std::nullopt;
  const bool lit = DpmsLit(*reply);
  std::free(reply);
  return lit;
}

}  // namespace tamaro::x11
