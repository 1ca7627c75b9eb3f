// A page's one wake: the browser's next animation frame for a wake due
// within two frames (a hidden page gets none, so it wakes for nothing), a
// timeout for one further off (the hint's deadline). Times are seconds on
// the page's monotonic clock (Now).
#pragma once

#include <cstdint>
#include <functional>

namespace tamaro::web {

class PageWake {
 public:
  // `wake` is called with the time when a wake asked for has come.
  explicit PageWake(std::function<void(double now)> wake) : wake_(std::move(wake)) {}
  PageWake(const PageWake&) = delete;
  PageWake& operator=(const PageWake&) = delete;
  ~PageWake();

  static double Now();
  // The wake at `at` (kNoWake: none), replacing the one asked before.
  void At(double at);
  // How many wakes have come: the page shows it as window.tamaroWakes.
  std::uint64_t count() const { return count_; }

 private:
  static int OnFrame(double milliseconds, void* self);
  static void OnTimeout(void* self);
  void Deliver();

  std::function<void(double)> wake_;
  double at_ = 1e300;
  bool frame_asked_ = false;
  long timeout_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace tamaro::web
