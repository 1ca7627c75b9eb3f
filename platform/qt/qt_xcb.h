// Qt's own connection to the X server, for the X11 room's calls.
#pragma once

#include <QGuiApplication>

struct xcb_connection_t;

namespace tamaro::qt {

// None where the display is not X11.
inline xcb_connection_t* QtXcbConnection() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace tamaro::qt
