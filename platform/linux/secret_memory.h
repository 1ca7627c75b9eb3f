// Memory for a secret (the lock's password as typed): its own pages,
// locked in RAM so that they never reach swap, left out of core dumps, and
// wiped before they are given back.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tamaro::linux_env {

class SecretMemory {
 public:
  // At least `size` bytes, zeroed; ok() is false, with why(), where the
  // pages cannot be had or locked.
  explicit SecretMemory(std::size_t size);
  ~SecretMemory();
  SecretMemory(const SecretMemory&) = delete;
  SecretMemory& operator=(const SecretMemory&) = delete;

  bool ok() const { return data_ != nullptr; }
  const std::string& why() const { return why_; }
  std::span<char> span() { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::string why_;
};

// The program's memory stays out of core files and other users' reach
// (ptrace, /proc/PID/mem): false, with `why`, where that cannot be set.
bool KeepOutOfCoreFiles(std::string& why);

}  // namespace tamaro::linux_env
