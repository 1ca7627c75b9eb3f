/*
 * Asks the X server for its Xinerama heads over Qt's connection and returns an empty list as soon
 * as a step fails.
 */
#include "platform/qt/x11_heads.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xinerama.h>

namespace tamaro::qt {

std::vector<Rect> XineramaHeads() {
  std::vector<Rect> heads;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return heads;
  // XCB owns this cached record, so it is not freed, unlike the reply below.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
  if (!extension || !extension->present) return heads;
  xcb_xinerama_query_screens_reply_t* reply =
      xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr);
  if (!reply) return heads;
  const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply);
  const int count = xcb_xinerama_query_screens_screen_info_length(reply);
  // The entries lie inside the reply, which must outlive this loop. Right and bottom are
  // exclusive: origin 1920, width 1280 ends at 3200.
  for (int i = 0; i < count; ++i)
    heads.push_back(Rect{info[i].x_org, info[i].y_org, info[i].x_org + info[i].width, info[i].y_org + info[i].height});
  std::free(reply);
  return heads;
}

}  // namespace tamaro::qt
