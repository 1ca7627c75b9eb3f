/*
 * Collects output in a hidden temporary file and renames it over the target at the end, so a
 * reader sees the old file or the complete new one. The constructor opens, Write and Seek work on
 * the descriptor, and Commit closes and renames; without a successful Commit the destructor
 * deletes the temporary. FileBuffer puts a stream on top and has no flush of its own at
 * destruction, so flush the stream before Commit.
 */
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamaro::render {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  struct stat target {};
  if (stat(path_.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) {
      Fail("it is a directory");
      return;
    }
    if (!S_ISREG(target.st_mode)) {
      fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd_ < 0) Fail(std::strerror(errno));
      return;
    }
  }
  const std::size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // The same directory keeps the rename within one file system: "out/a.png" gives
  // "out/.a.png.XXXXXX", and mkostemp fills in the X's.
  std::string pattern = dir + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail(std::strerror(errno));
    return;
  }
  temporary_ = buffer.data();
  // The finished file gets the mode a newly made file would have.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; with 022 the file gets
  // 0644 instead of mkostemp's 0600.
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::Fail(const std::string& cause) {
  // The first cause stays; later failures are usually its consequences.
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + cause;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (ok() && size > 0) {
    const ssize_t n = write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? std::strerror(errno) : "nothing could be written");
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return ok();
}

std::int64_t OutputFile::Seek(std::int64_t offset, int whence) {
  if (!ok()) return -1;
  return lseek(fd_, static_cast<off_t>(offset), whence);
}

bool OutputFile::Commit() {
  if (!ok()) return false;
  // Only a temporary is synced: pipes and many devices refuse fsync.
  if (!temporary_.empty() && fsync(fd_) != 0) Fail(std::strerror(errno));
  const int closed = close(fd_);
  // Keeps the destructor from closing the descriptor again; ok() is false from here on, even after
  // success.
  fd_ = -1;
  if (closed != 0) Fail(std::strerror(errno));
  if (!error_.empty() || temporary_.empty()) return error_.empty();
  if (rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(std::strerror(errno));
    return false;
  }
  temporary_.clear();
  return true;
}

FileBuffer::int_type FileBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FileBuffer::sync() {
  const auto n = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_, buffer_ + sizeof buffer_);
  return n == 0 || file_.Write(buffer_, n) ? 0 : -1;
}

}  // namespace tamaro::render
