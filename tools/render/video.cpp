/*
 * Turns a sequence of surfaces into a video file through FFmpeg. VideoKindFor picks the kind from
 * the path's ending, and Open sets up the encoder, muxer and pixel converter for it. Add converts
 * and encodes one surface, then Send moves finished packets to the muxer, whose bytes reach an
 * OutputFile through callbacks. Finish must come last: it drains the encoder and commits the file,
 * which is otherwise removed on destruction. The first error stays in error_ and stops the work
 * after it.
 */
#include "tools/render/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "shell/command_line.h"
#include "tools/render/output_file.h"

namespace tamaro::render {
namespace {

// Only the text is lowered, so `end` must be given in lower case: "A.MP4" matches ".mp4".
bool EndsWith(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  std::string tail = text.substr(text.size() - end.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == end;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct Codec {
  const char* format;   // the muxer
  const char* encoder;  // the encoder's name
  AVPixelFormat pixels;
};

Codec CodecOf(VideoKind kind) {
  switch (kind) {
    case VideoKind::Vp9: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV444P};  // full colour: thin rings keep theirs
    case VideoKind::Vp9Lossless: return {"webm", "libvpx-vp9", AV_PIX_FMT_GBRP};
    case VideoKind::H264: return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case VideoKind::Ffv1: break;
  }
  return {"matroska", "ffv1", AV_PIX_FMT_BGR0};  // the surface's own bytes: B, G, R, unused
}

}  // namespace

std::optional<VideoKind> VideoKindFor(const std::string& path, bool lossless, int width, int height,
                                      std::string& error) {
  if (EndsWith(path, ".webm")) return lossless ? VideoKind::Vp9Lossless : VideoKind::Vp9;
  if (EndsWith(path, ".mkv")) return VideoKind::Ffv1;
  if (EndsWith(path, ".mp4")) {
    if (lossless) {
      error = "--lossless writes .webm (VP9) or .mkv (FFV1), not .mp4";
      return std::nullopt;
    }
    // The H.264 kind uses 4:2:0 pixels, where one colour sample covers two columns and two rows,
    // so odd sizes are refused here, before any file is opened.
    if (width % 2 || height % 2) {
      error = "an .mp4 (H.264) video needs an even width and height, not " + std::to_string(width) + "x" +
              std::to_string(height);
      return std::nullopt;
    }
    return VideoKind::H264;
  }
  error = "--video writes .webm (VP9), .mp4 (H.264) or .mkv (FFV1, lossless), not '" + Shortened(path) + "'";
  return std::nullopt;
}

// Owns the FFmpeg objects. The muxer's I/O context keeps a pointer to this struct, so it must stay
// at one address for as long as that context lives.
struct VideoWriter::Impl {
  explicit Impl(const std::string& path) : file(path) {}
  ~Impl() {
    // Open can fail at any step and leave later pointers null; these free functions accept that.
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format) {
      // avformat_free_context does not free a caller's own I/O context. The buffer is taken from
      // pb because libavformat may have replaced the one given to it.
      if (format->pb) {
        av_freep(&format->pb->buffer);
        avio_context_free(&format->pb);
      }
      avformat_free_context(format);
    }
  }
  // FFmpeg 7 (libavformat 61) hands the packet over as const; FFmpeg 5 did not.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
  using PacketBytes = const std::uint8_t*;
#else
  using PacketBytes = std::uint8_t*;
#endif
  static int WritePacket(void* opaque, PacketBytes data, int size) {
    auto* self = static_cast<Impl*>(opaque);
    // FFmpeg only learns of a general I/O error; the real cause stays in file.error(), which the
    // callers prefer when the file is not ok.
    return self->file.Write(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) ? size : AVERROR(EIO);
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    if (whence & AVSEEK_SIZE) return -1;  // unknown: the muxer does without
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is taken off.
    const std::int64_t at = self->file.Seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(ESPIPE) : at;
  }

  OutputFile file;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  // Counts frames in the encoder's time base, one tick per frame.
  std::int64_t next_pts = 0;
  bool header_written = false;
};

VideoWriter::VideoWriter() = default;
// Defined here because destroying impl_ needs the complete Impl.
VideoWriter::~VideoWriter() = default;

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::string& path, VideoKind kind, int width, int height, int fps,
                                               std::string& error) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter stays off the terminal
  std::unique_ptr<VideoWriter> w(new VideoWriter);
  w->impl_ = std::make_unique<Impl>(path);
  Impl& m = *w->impl_;
  // Sets the message and gives the null result; returning it destroys `w`, which frees what was
  // built and removes the temporary file. A file error takes precedence over `why`.
  auto fail = [&](const std::string& why) {
    error = m.file.ok() ? "cannot write " + path + ": " + why : m.file.error();
    return nullptr;
  };
  if (!m.file.ok()) return fail("");
  const Codec codec = CodecOf(kind);
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (!encoder) return fail(std::string("this FFmpeg has no ") + codec.encoder + " encoder");
  if (avformat_alloc_output_context2(&m.format, nullptr, codec.format, nullptr) < 0 || !m.format)
    return fail(std::string("this FFmpeg cannot write ") + codec.format);
  m.encoder = avcodec_alloc_context3(encoder);
  m.encoder->width = width;
  m.encoder->height = height;
  m.encoder->pix_fmt = codec.pixels;
  // One tick is one frame: at 60 fps, pts 90 is shown at 1.5 s.
  m.encoder->time_base = AVRational{1, fps};
  m.encoder->framerate = AVRational{fps, 1};
  // At most two seconds between keyframes, which bounds how far a player decodes after a seek: 120
  // frames at 60 fps.
  m.encoder->gop_size = 2 * fps;
  m.encoder->thread_count = 0;
  switch (kind) {
    case VideoKind::Vp9:
    case VideoKind::Vp9Lossless:
      // Constant quality, fast: the renderer writes minutes of frames.
      m.encoder->bit_rate = 0;
      av_opt_set(m.encoder->priv_data, "deadline", "realtime", 0);
      av_opt_set_int(m.encoder->priv_data, "cpu-used", 8, 0);
      av_opt_set_int(m.encoder->priv_data, "row-mt", 1, 0);
      if (kind == VideoKind::Vp9Lossless)
        av_opt_set_int(m.encoder->priv_data, "lossless", 1, 0);
      else
        av_opt_set_int(m.encoder->priv_data, "crf", 12, 0);
      break;
    case VideoKind::H264:
      av_opt_set(m.encoder->priv_data, "preset", "veryfast", 0);
      av_opt_set(m.encoder->priv_data, "crf", "8", 0);
      break;
    case VideoKind::Ffv1:
      // FFV1 version 3, which can split a picture into slices and so encode it on several threads.
      m.encoder->level = 3;
      break;
  }
  // Such containers keep the codec's headers once, outside the packets. The flag must be set
  // before avcodec_open2, which produces those headers.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int e = avcodec_open2(m.encoder, encoder, nullptr); e < 0)
    return fail(std::string("the ") + codec.encoder + " encoder refused: " + AvError(e));
  m.stream = avformat_new_stream(m.format, nullptr);
  // Copied after the encoder is opened, so that the headers it made in extradata reach the stream.
  if (!m.stream || avcodec_parameters_from_context(m.stream->codecpar, m.encoder) < 0)
    return fail("cannot add the video stream");
  // Only a wish: avformat_write_header may choose another time base, which is why Send rescales
  // each packet.
  m.stream->time_base = m.encoder->time_base;

  constexpr int kBufferSize = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  // Opened for writing, with no read callback; `&m` comes back to the callbacks as `opaque`.
  m.format->pb = avio_alloc_context(buffer, kBufferSize, 1, &m, nullptr, &Impl::WritePacket, &Impl::Seek);
  if (!m.format->pb) {
    // Until a context holds the buffer, ~Impl cannot find it, so it is freed here.
    av_free(buffer);
    return fail("out of memory");
  }
  // Needs pb and the stream in place, since the header describes the stream and goes out through
  // the callbacks.
  if (const int e = avformat_write_header(m.format, nullptr); e < 0) return fail(AvError(e));
  m.header_written = true;

  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  m.frame->format = codec.pixels;
  m.frame->width = width;
  m.frame->height = height;
  if (!m.frame || !m.packet || av_frame_get_buffer(m.frame, 0) < 0) return fail("out of memory");
  // 0xFFRRGGBB words are B, G, R, A bytes: exact for the lossless kinds.
  m.scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, codec.pixels,
                            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (!m.scaler) return fail("cannot convert the pictures");
  return w;
}

bool VideoWriter::Add(const Surface& surface) {
  Impl& m = *impl_;
  if (!error_.empty()) return false;
  // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
  // new one in that case, so that the picture is not overwritten.
  if (av_frame_make_writable(m.frame) < 0) return error_ = "out of memory", false;
  const auto* source = reinterpret_cast<const std::uint8_t*>(surface.pixels());
  // The surface's rows follow each other without padding, four bytes a pixel.
  const int stride = surface.width() * 4;
  sws_scale(m.scaler, &source, &stride, 0, surface.height(), m.frame->data, m.frame->linesize);
  m.frame->pts = m.next_pts++;
  if (const int e = avcodec_send_frame(m.encoder, m.frame); e < 0) return error_ = AvError(e), false;
  return Send(false);
}

// Everything the encoder has ready goes into the file.
bool VideoWriter::Send(bool flush) {
  Impl& m = *impl_;
  for (;;) {
    const int e = avcodec_receive_packet(m.encoder, m.packet);
    // EAGAIN means the encoder wants more frames first, so one Add may write no packet or several.
    // The end of the stream is a normal result only while draining.
    if (e == AVERROR(EAGAIN) || (flush && e == AVERROR_EOF)) return true;
    if (e < 0) return error_ = AvError(e), false;
    // With a stream base of 1/1000 and 60 fps, pts 90 becomes 1500.
    av_packet_rescale_ts(m.packet, m.encoder->time_base, m.stream->time_base);
    m.packet->stream_index = m.stream->index;
    // Takes over the packet's data and leaves the packet blank, ready for the next round.
    const int w = av_interleaved_write_frame(m.format, m.packet);
    if (w < 0) return error_ = m.file.ok() ? AvError(w) : m.file.error(), false;
  }
}

bool VideoWriter::Finish() {
  Impl& m = *impl_;
  if (error_.empty()) {
    // A null frame starts draining: the encoder gives up the frames it held back, and Send(true)
    // writes them until the end of the stream.
    if (const int e = avcodec_send_frame(m.encoder, nullptr); e < 0)
      error_ = AvError(e);
    else
      Send(true);
  }
  if (error_.empty()) {
    // The trailer comes after the last packet, and may seek back to fill in sizes or an index.
    if (const int e = av_write_trailer(m.format); e < 0) error_ = m.file.ok() ? AvError(e) : m.file.error();
  }
  // Bytes can still wait in the I/O buffer and must reach the file before Commit closes it. The
  // flush returns nothing, so the file itself is asked afterwards.
  if (error_.empty()) avio_flush(m.format->pb);
  if (error_.empty() && !m.file.ok()) error_ = m.file.error();
  if (error_.empty() && !m.file.Commit()) error_ = m.file.error();
  // OutputFile's messages already begin this way; bare FFmpeg texts get the prefix here.
  if (!error_.empty() && error_.rfind("cannot write ", 0) != 0) error_ = "cannot write the video: " + error_;
  return error_.empty();
}

}  // namespace tamaro::render
