/*
 * Reads the machine's clocks: steady time for stamping reports, and a seed mixing wall-clock ticks
 * with two random draws, one per 32-bit half.
 */
#include "shell/front_end.h"

#include <chrono>
#include <random>

namespace tamaro {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t MachineSeed() {
  const auto time = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::random_device device;
  return time ^ (static_cast<std::uint64_t>(device()) << 32 | device());
}

}  // namespace tamaro
