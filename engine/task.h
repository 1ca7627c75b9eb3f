// Task: the resumable run. Every procedure of the animation that can reach a
// DoEvents (the sequencer, the fade-out, the patterns) is a coroutine
// returning Task; a caller awaits it like a call. DoEvents suspends the whole
// chain of calls at its innermost frame, and the front-end resumes it there.
#pragma once

#include <atomic>
#include "engine/coroutine.h"
#include <cstddef>
#include <exception>
#include <utility>

namespace tamaro {

class Task {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct ToCaller {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          auto next = h.promise().continuation;
          return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return ToCaller{};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }

    // Frames are counted only while someone watches (a test that checks a
    // dropped run is freed); otherwise this is one untaken branch.
    static void* operator new(std::size_t n);
    static void operator delete(void* p) noexcept;
  };

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  // Destroys the frame and, through its locals, every frame it awaits.
  void Reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  std::coroutine_handle<> handle() const { return handle_; }

  // Awaiting a task runs it and comes back here when it returns.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    return handle_;
  }
  void await_resume() const noexcept {}

  // Set by a test to count live frames; null otherwise.
  static inline std::atomic<long>* frame_watch = nullptr;

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace tamaro
