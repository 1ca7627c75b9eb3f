// Asks a window to close as a window manager's close box does: a
// WM_DELETE_WINDOW message. Tests run without a window manager.
//   usage: x11_close WINDOW-ID
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: x11_close WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = strtoul(argv[1], &end, 0);
  if (!end || *end != '\0' || window == 0) {
    fprintf(stderr, "x11_close: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "x11_close: cannot open the display\n");
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, (Window)window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
