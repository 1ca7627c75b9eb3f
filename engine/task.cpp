#include "engine/task.h"

namespace tamaro {

// Out of line: a compiler that sees both sides of a frame's allocation
// through the watch's branch may take them for a mismatched pair.
void* Task::promise_type::operator new(std::size_t n) {
  if (std::atomic<long>* watch = frame_watch) watch->fetch_add(1, std::memory_order_relaxed);
  return ::operator new(n);
}

void Task::promise_type::operator delete(void* p) noexcept {
  if (std::atomic<long>* watch = frame_watch) watch->fetch_sub(1, std::memory_order_relaxed);
  ::operator delete(p);
}

}  // namespace tamaro
