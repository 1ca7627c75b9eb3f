// Small X11 helpers for the window tests, which run without a window manager.
//   x11_tool close WINDOW-ID   asks a window to close as a window manager's
//                              close box does: a WM_DELETE_WINDOW message
//   x11_tool window NAME X Y [W H]
//                              maps a window named NAME at (X, Y), 64x64 or
//                              WxH, and keeps it until killed: another
//                              application, or the window a daemon gives
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: x11_tool close WINDOW-ID | x11_tool window NAME X Y [W H]\n");
  return 2;
}

int Close(Display* display, const char* id) {
  char* end = nullptr;
  const unsigned long window = std::strtoul(id, &end, 0);
  if (!end || *end != '\0' || window == 0) {
    std::fprintf(stderr, "x11_tool: not a window id: %s\n", id);
    return 2;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
  XFlush(display);
  return 0;
}

volatile std::sig_atomic_t stop = 0;

int Window_(Display* display, const char* name, int x, int y, unsigned w, unsigned h) {
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, w, h, 0,
                                      WhitePixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, name);
  XSelectInput(display, window, KeyPressMask | FocusChangeMask);
  XMapRaised(display, window);
  XFlush(display);
  std::signal(SIGTERM, [](int) { stop = 1; });
  while (!stop) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) std::printf("key\n"), std::fflush(stdout);
    }
    struct timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
  const bool window = (argc == 5 || argc == 7) && std::strcmp(argv[1], "window") == 0;
  if (!close && !window) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_tool: cannot open the display\n");
    return 1;
  }
  const unsigned w = argc == 7 ? static_cast<unsigned>(std::atoi(argv[5])) : 64u;
  const unsigned h = argc == 7 ? static_cast<unsigned>(std::atoi(argv[6])) : 64u;
  const int status =
      close ? Close(display, argv[2]) : Window_(display, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), w, h);
  XCloseDisplay(display);
  return status;
}
