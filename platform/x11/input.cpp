/*
 * Takes the keyboard and the pointer for one window, and the input focus if it is elsewhere. The
 * three requests are queued first and their replies read after, and the result speaks of the two
 * grabs only, not of the focus.
 */
#include "platform/x11/input.h"

#include <xcb/xcb.h>

#include "platform/x11/xcb_util.h"

namespace tamaro::x11 {

bool GrabInput(xcb_connection_t* connection, std::uint32_t window) {
  const xcb_window_t id = window;
  // Every request goes out before any reply is read: one round trip.
  const xcb_get_input_focus_cookie_t focus = xcb_get_input_focus(connection);
  // The 1 is owner_events: it keeps input on the program's own windows going to them.
  const xcb_grab_keyboard_cookie_t keyboard =
      xcb_grab_keyboard(connection, 1, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  constexpr auto kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                  XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                  XCB_EVENT_MASK_LEAVE_WINDOW;
  const xcb_grab_pointer_cookie_t pointer =
      xcb_grab_pointer(connection, 1, id, kPointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                       XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
  const XcbReply<xcb_grab_keyboard_reply_t> keyboard_reply(
      xcb_grab_keyboard_reply(connection, keyboard, nullptr));
  const XcbReply<xcb_grab_pointer_reply_t> pointer_reply(
      xcb_grab_pointer_reply(connection, pointer, nullptr));
  const XcbReply<xcb_get_input_focus_reply_t> focus_reply(
      xcb_get_input_focus_reply(connection, focus, nullptr));
  // This runs whether or not the grabs succeeded. The flush is needed because no reply is read
  // after the request, so nothing else here would send it.
  if (focus_reply && focus_reply->focus != id) {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
  // A missing reply counts as a grab refused.
  return keyboard_reply && keyboard_reply->status == XCB_GRAB_STATUS_SUCCESS && pointer_reply &&
         pointer_reply->status == XCB_GRAB_STATUS_SUCCESS;
}

}  // namespace tamaro::x11
