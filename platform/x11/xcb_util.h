// Replies from the X server that free themselves.
#pragma once

#include <cstdlib>
#include <memory>

namespace tamaro::x11 {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeReply>;

}  // namespace tamaro::x11
