// How long a screen saver takes from its start to covering the screen, on
// an X server of one monitor: the root window is painted one colour, the
// program is started, and five points of the screen (the centre and near
// each corner) are read again and again until none shows that colour.
// Prints the milliseconds from the start to the first point changed and to
// every point changed; ends the program after.
//   startup_probe TIMEOUT-SECONDS PROGRAM [ARGUMENTS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Point {
  int x, y;
};

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe TIMEOUT-SECONDS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const double timeout = std::atof(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_probe: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const int w = DisplayWidth(display, DefaultScreen(display)), h = DisplayHeight(display, DefaultScreen(display));
  const std::vector<Point> points{{w / 2, h / 2}, {4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}};
  // The root in a colour no saver starts with.
  const unsigned long colour = 0x00FF00;
  XSetWindowBackground(display, root, colour);
  XClearWindow(display, root);
  XSync(display, False);

  const double start = Seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double first = -1, all = -1;
  std::vector<bool> changed(points.size(), false);
  while (Seconds() - start < timeout && all < 0) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!changed[i]) {
        XImage* image = XGetImage(display, root, points[i].x, points[i].y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
          changed[i] = (XGetPixel(image, 0, 0) & 0xFFFFFF) != colour;
          XDestroyImage(image);
        }
      }
      count += changed[i];
    }
    const double now = Seconds() - start;
    if (count > 0 && first < 0) first = now;
    if (count == points.size()) all = now;
    usleep(1000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  if (all < 0) {
    std::printf("timeout\n");
    return 1;
  }
  std::printf("%.0f %.0f\n", first * 1000, all * 1000);
  return 0;
}
