// The displayed frames as a video file, encoded with FFmpeg's libraries and
// written whole or not at all (through OutputFile): WebM with VP9, MP4 with
// H.264, or a lossless FFV1 in Matroska, by the file's extension.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "surface/surface.h"

namespace tamaro::render {

enum class VideoKind { Vp9, Vp9Lossless, H264, Ffv1 };

// The kind a file name asks for: .webm (VP9; with lossless, VP9's lossless
// mode), .mp4 (H.264, lossy only), .mkv (FFV1, always lossless). None, with
// the reason, for another extension or a combination that cannot be.
std::optional<VideoKind> VideoKindFor(const std::string& path, bool lossless, int width, int height,
                                      std::string& error);

class VideoWriter {
 public:
  // A writer of `width` x `height` frames, `fps` a second, or none with the
  // reason (a file that cannot be made, an encoder that refuses).
  static std::unique_ptr<VideoWriter> Open(const std::string& path, VideoKind kind, int width, int height, int fps,
                                           std::string& error);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The surface's picture as the next frame.
  bool Add(const Surface& surface);
  // The frames still in the encoder, the file's end; then the file takes its
  // name. False on any error, and nothing is left under the name.
  bool Finish();
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  VideoWriter();
  bool Send(bool flush);
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace tamaro::render
