// The Linux programs' own loop: its one deadline, its sources' news and
// their ends; and a Wayland connection on it whose compositor goes away.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wayland-client.h>

#include "platform/linux/event_loop.h"
#include "platform/wayland/display_source.h"
#include "shell/front_end.h"

namespace tamaro::linux_env {
namespace {

// The read end of a pipe; what it is given to say when it runs.
struct PipeSource : LoopSource {
  PipeSource() {
    EXPECT_EQ(pipe(fds), 0);
  }
  ~PipeSource() override {
    close(fds[0]);
    close(fds[1]);
  }
  int fd() const override { return fds[0]; }
  bool Run(short revents, std::string& lost) override {
    runs.push_back(revents);
    if (revents & POLLIN) {
      char c = 0;
      EXPECT_EQ(read(fds[0], &c, 1), 1);
      if (c == 'x') return lost = "the pipe's writer is gone", false;
      if (on_news) on_news();
    }
    return true;
  }
  int fds[2] = {-1, -1};
  std::vector<short> runs;
  std::function<void()> on_news;
};

TEST(PollLoop, TheDeadlineComesOnceAndALaterOneReplacesIt) {
  PollLoop loop;
  PipeSource pipe;
  loop.Add(pipe);
  std::vector<double> came;
  const double start = SteadySeconds();
  loop.WakeAt(start + 10);  // replaced before the loop runs
  loop.WakeAt(start + 0.05);
  loop.due = [&](double now) {
    came.push_back(now);
    if (came.size() == 1)
      loop.WakeAt(now + 0.02);
    else
      loop.Quit(7);
  };
  std::string lost;
  EXPECT_EQ(loop.Run(lost), 7);
  EXPECT_TRUE(lost.empty());
  ASSERT_EQ(came.size(), 2u);
  EXPECT_GE(came[0], start + 0.05) << "never early";
  EXPECT_GE(came[1], came[0] + 0.02);
  EXPECT_LT(came[1], start + 5) << "the replaced deadline was not waited for";
}

TEST(PollLoop, NewsRunsItsSourceAndALostSourceEndsTheLoopWithOne) {
  PollLoop loop;
  PipeSource pipe, other;
  loop.Add(pipe);
  loop.Add(other);
  int news = 0;
  pipe.on_news = [&] {
    if (++news == 2) {
      EXPECT_EQ(write(pipe.fds[1], "x", 1), 1);
    }
  };
  ASSERT_EQ(write(pipe.fds[1], "a", 1), 1);
  ASSERT_EQ(write(pipe.fds[1], "b", 1), 1);
  std::string lost;
  EXPECT_EQ(loop.Run(lost), 1);
  EXPECT_EQ(lost, "the pipe's writer is gone");
  EXPECT_EQ(news, 2);
  EXPECT_FALSE(other.runs.empty()) << "every source runs after each wake, with what came on it";
  for (short revents : other.runs) EXPECT_EQ(revents, 0);
}

// The compositor's end of the socket closes: the connection's source says
// so, and the loop ends with one reason, never a hang.
TEST(DisplaySource, ACompositorThatGoesAwayEndsTheLoop) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  wl_display* display = wl_display_connect_to_fd(ends[0]);
  ASSERT_NE(display, nullptr);
  wl_registry* registry = wl_display_get_registry(display);  // a request waiting to be sent
  {
    wayland::DisplaySource source(display);
    PollLoop loop;
    loop.Add(source);
    loop.WakeAt(SteadySeconds() + 0.05);
    loop.due = [&](double) { close(ends[1]); };
    std::string lost;
    EXPECT_EQ(loop.Run(lost), 1);
    EXPECT_EQ(lost, wayland::DisplaySource::kLost);
  }
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
}

}  // namespace
}  // namespace tamaro::linux_env
