// The C++20 coroutine types the run is built on. Where the standard library
// has <coroutine>, they are its own; where it has none (the libc++ of the
// web build's compiler ships only an experimental one), the same few types
// stand here over the compiler's coroutine builtins, as the standard
// specifies them.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <type_traits>

namespace std {

// Left empty so that a return type without a promise_type yields no member, instead of an error
// inside the traits.
template <class R, class = void>
struct __tamaro_coroutine_traits {};
template <class R>
struct __tamaro_coroutine_traits<R, void_t<typename R::promise_type>> {
  using promise_type = typename R::promise_type;
};
// Args play no part here: the return type alone picks the promise unless a specialization says
// otherwise.
template <class R, class... Args>
struct coroutine_traits : __tamaro_coroutine_traits<R> {};

template <class Promise = void>
struct coroutine_handle;

// A bare, non-owning frame pointer: copies share one frame, and destroy() through one leaves the
// others dangling. Everything but the null test and address() needs a live frame, and done(),
// resume() and destroy() need it suspended.
template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle h;
    h.frame_ = address;
    return h;
  }
  constexpr void* address() const noexcept { return frame_; }
  constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
  bool done() const { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }

 protected:
  void* frame_ = nullptr;
};

// Adds no data, so it converts to coroutine_handle<> by copying the base part, with the same
// frame.
template <class Promise>
struct coroutine_handle : coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle h;
    h.frame_ = address;
    return h;
  }
  static coroutine_handle from_promise(Promise& promise) noexcept {
    coroutine_handle h;
    // The last argument gives the direction: true goes from promise to frame, false in promise()
    // from frame to promise. Both must pass the same alignment, since the distance between the two
    // depends on it.
    h.frame_ = __builtin_coro_promise(&promise, alignof(Promise), true);
    return h;
  }
  Promise& promise() const {
    return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
  }
};

inline bool operator==(coroutine_handle<> a, coroutine_handle<> b) noexcept { return a.address() == b.address(); }

struct noop_coroutine_promise {};

// These members hide the base's rather than override it; through a coroutine_handle<> the calls
// reach the builtin no-op frame, which also does nothing.
template <>
struct coroutine_handle<noop_coroutine_promise> : coroutine_handle<void> {
  constexpr explicit operator bool() const noexcept { return true; }
  constexpr bool done() const noexcept { return false; }
  void operator()() const noexcept {}
  void resume() const noexcept {}
  void destroy() const noexcept {}

 private:
  // Being the one way to construct this handle afresh, it guarantees a frame, so the bool
  // conversion can be a constant true.
  friend coroutine_handle noop_coroutine() noexcept;
  coroutine_handle() noexcept { frame_ = __builtin_coro_noop(); }
};
using noop_coroutine_handle = coroutine_handle<noop_coroutine_promise>;
inline noop_coroutine_handle noop_coroutine() noexcept { return noop_coroutine_handle(); }

// Not being ready makes co_await suspend, and the void await_suspend then returns control to the
// caller or resumer.
struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};
// Being ready skips the suspension, so await_suspend is not called.
struct suspend_never {
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif
