/*
 * Reads the X server's Xinerama screens into a list of rectangles; a null connection, an absent
 * extension or a failed query gives an empty list.
 */
#include "platform/x11/heads.h"

#include <xcb/xinerama.h>

#include "platform/x11/xcb_util.h"

namespace tamaro::x11 {

std::vector<Rect> XineramaHeads(xcb_connection_t* connection) {
  std::vector<Rect> heads;
  if (!connection) return heads;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
  if (!extension || !extension->present) return heads;
  const XcbReply<xcb_xinerama_query_screens_reply_t> reply(
      xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr));
  if (!reply) return heads;
  // This points into the reply's own memory, so the reply must live until the loop ends.
  const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply.get());
  const int count = xcb_xinerama_query_screens_screen_info_length(reply.get());
  // The server gives a corner and a size, a Rect two corners: x 1920 and width 1280 become 1920 to
  // 3200.
  for (int i = 0; i < count; ++i)
    heads.push_back(Rect{info[i].x_org, info[i].y_org, info[i].x_org + info[i].width, info[i].y_org + info[i].height});
  return heads;
}

}  // namespace tamaro::x11
