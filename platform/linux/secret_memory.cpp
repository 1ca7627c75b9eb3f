/*
 * Holds a secret in whole pages of its own, locked in RAM, and wipes them before they are
 * unmapped. data_ is set only once mapping and locking have both worked, so a null data_ tells the
 * destructor there is nothing to undo.
 */
#include "platform/linux/secret_memory.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tamaro::linux_env {

SecretMemory::SecretMemory(std::size_t size) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
  // Rounds up to whole pages: with 4096-byte pages, 1 gives 4096 and 4097 gives 8192.
  const std::size_t rounded = (size + page_size - 1) / page_size * page_size;
  void* memory = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    why_ = std::string("cannot map memory for the password: ") + std::strerror(errno);
    return;
  }
  if (mlock(memory, rounded) != 0) {
    why_ = std::string("cannot lock the password's memory in RAM: ") + std::strerror(errno);
    munmap(memory, rounded);
    return;
  }
  madvise(memory, rounded, MADV_DONTDUMP);
  data_ = static_cast<char*>(memory);
  size_ = rounded;
}

SecretMemory::~SecretMemory() {
  if (!data_) return;
  // A plain memset could be optimised away, since nothing reads the memory afterwards.
  explicit_bzero(data_, size_);
  munlock(data_, size_);
  munmap(data_, size_);
}

bool KeepOutOfCoreFiles(std::string& why) {
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0) return true;
  why = std::string("cannot keep the program out of core files: ") + std::strerror(errno);
  return false;
}

}  // namespace tamaro::linux_env
