// An output file written whole or not at all: through a temporary file in
// the same directory, renamed over the final name once every byte has been
// written, synced and closed. A target that exists and is no regular file
// (/dev/full, a pipe) is written straight, with the same checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>

namespace tamaro::render {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // a file not committed is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return fd_ >= 0 && error_.empty(); }
  bool Write(const char* data, std::size_t size);
  // Moves the write position (lseek's `whence`); -1 where the target cannot
  // seek (a pipe), without counting as an error. A muxer goes back to fill
  // in sizes this way.
  std::int64_t Seek(std::int64_t offset, int whence);
  // Finishes the file. False on any error; then nothing is left under the
  // final name (a device or pipe keeps what reached it).
  bool Commit();
  // "cannot write PATH: CAUSE".
  const std::string& error() const { return error_; }

 private:
  void Fail(const std::string& cause);

  std::string path_, temporary_;
  int fd_ = -1;
  std::string error_;
};

// A std::ostream's buffer over an output file, for the trace.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(OutputFile& file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  OutputFile& file_;
  char buffer_[1 << 16];
};

}  // namespace tamaro::render
