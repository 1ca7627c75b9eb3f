// tamaro-render: draws Tamaro's pictures with no display and writes PNG.
#include <CLI/CLI.hpp>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/pacing.h"
#include "engine/test_request.h"
#include "shell/command_line.h"
#include "shell/saver_window_design.h"
#include "platform/qt/qt_messages.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "surface/surface.h"
#include "tools/render/output_file.h"
#include "tools/render/progress.h"
#include "tools/render/render_run.h"
#include "tools/render/video.h"

namespace {

using tamaro::RGB;
using tamaro::Surface;

struct Size {
  int width = 1920, height = 1080;
};

// "WxH" in pixels, each side 1..32767 and at most 100 million pixels.
std::optional<Size> ParseSize(const std::string& text, std::string& error) {
  auto x = text.find_first_of("xX");
  Size s;
  auto parse = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size();
  };
  if (x == std::string::npos || !parse(std::string_view(text).substr(0, x), s.width) ||
      !parse(std::string_view(text).substr(x + 1), s.height)) {
    error = "--size wants WIDTHxHEIGHT in pixels, such as 1920x1080, not '" + tamaro::Shortened(text) + "'";
    return std::nullopt;
  }
  if (s.width < 1 || s.height < 1 || s.width > 32767 || s.height > 32767 ||
      std::int64_t{s.width} * s.height > 100'000'000) {
    error = "--size " + tamaro::Shortened(text) +
            " is out of range: each side 1 to 32767 pixels, at most 100 million pixels";
    return std::nullopt;
  }
  return s;
}

// A seed: plain decimal digits, or 0x and hex digits, that fit 64 bits.
std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& error) {
  std::string_view digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t seed = 0;
  const bool plain = !digits.empty() && std::all_of(digits.begin(), digits.end(), [base](char c) {
    return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
  });
  if (plain) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed, base);
    if (ec == std::errc() && end == digits.data() + digits.size()) return seed;
  }
  error = "--seed wants a whole number from 0 to 18446744073709551615 (decimal, or hex after 0x), not '" +
          tamaro::Shortened(text) + "'";
  return std::nullopt;
}

// Writes a whole file through `write`, or reports why it could not.
bool WriteFile(const std::string& path, const QByteArray& bytes) {
  tamaro::render::OutputFile out(path);
  // A file not committed is removed: nothing stays under its name.
  if (out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && out.Commit()) return true;
  std::cerr << "tamaro-render: " << out.error() << "\n";
  return false;
}

// Every primitive in both pens, shapes clipped at the edges, and a line of
// Japanese text in the saver window's font.
void DrawTestCard(Surface& s) {
  const float w = s.ScaleWidth(), h = s.ScaleHeight();
  s.back_colour = RGB(0, 0, 0);
  s.fore_colour = RGB(0, 255, 255);
  s.SetDrawMode(tamaro::kCopyPen);
  s.SetDrawWidth(1);
  s.Cls();
  s.Print("男達の挽歌 and Windows — テストカード");
  s.Print("[ESC]キーで終了");

  // Widths 1 to 6: lines, box outlines, filled boxes and rings.
  for (int i = 0; i < 6; ++i) {
    float x = w * (0.05f + 0.07f * float(i));
    s.SetDrawWidth(i + 1);
    s.Line(x, h * 0.15f, x + w * 0.05f, h * 0.45f, RGB(255, 255, 255));
    s.Box(x, h * 0.5f, x + w * 0.05f, h * 0.58f, RGB(255, 200, 0));
    s.FilledBox(x, h * 0.62f, x + w * 0.05f, h * 0.66f, RGB(0, 200, 255));
    s.FilledBox(x, h * 0.70f, x + w * 0.05f, h * 0.70f, RGB(255, 80, 80));  // zero height: a band
    s.Circle(x + w * 0.025f, h * 0.80f, w * 0.02f, RGB(120, 255, 120));
  }

  // Shaded balls: rings that darken outwards, centres sliding down and right.
  s.SetDrawWidth(4);
  for (int b = 0; b < 3; ++b) {
    float bx = w * (0.50f + 0.12f * float(b)), by = h * 0.30f, size = 40.0f + 15.0f * float(b);
    int red = 405, green = 255 - 60 * b, blue = 120 + 60 * b;
    for (float r = 1; r <= size; r += size / 32) {
      red = std::max(red - 8, 0);
      green = std::max(green - 8, 0);
      blue = std::max(blue - 8, 0);
      s.Circle(bx + r / 4, by + r / 4, r, RGB(red, green, blue));
    }
  }

  // Merge pen: three discs of ring stacks whose overlaps OR to new colours.
  s.SetDrawMode(tamaro::kMergePen);
  s.SetDrawWidth(6);
  const tamaro::Colour rgb[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    float cx = w * 0.70f + (i == 1 ? w * 0.05f : 0.0f) + (i == 2 ? w * 0.025f : 0.0f);
    float cy = h * 0.65f + (i == 2 ? h * 0.08f : 0.0f);
    for (float r = 2; r < w * 0.06f; r += 3) s.Circle(cx, cy, r, rgb[i]);
  }
  s.SetDrawMode(tamaro::kCopyPen);

  // Clipped at every edge, and far beyond the 16-bit range.
  s.SetDrawWidth(4);
  s.Circle(0, 0, h * 0.1f, RGB(255, 0, 255));
  s.Circle(w, h, h * 0.15f, RGB(255, 0, 255));
  s.Circle(w * 0.5f, h * 0.5f, w * 3.0f, RGB(255, 255, 255));  // far outside: nothing shows
  s.Line(-100000.0f, h * 0.95f, 100000.0f, h * 0.90f, RGB(255, 255, 0));
  s.Box(-50.0f, h * 0.88f, w * 0.3f, h + 50.0f, RGB(0, 128, 255));
  s.SetDrawWidth(6);
  s.FilledBox(0, h * 0.98f, w * 20.0f, h * 0.98f, RGB(255, 128, 0));
}

// Pictures are encoded in memory first: the file then sees one plain write,
// whose error tells its cause. Empty when the image cannot be encoded.
QByteArray EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "PNG") ? png : QByteArray();
}

bool SavePng(const Surface& surface, const std::string& path) {
  const QByteArray png = EncodePng(tamaro::qt::SurfaceImage(surface));
  if (png.isEmpty()) {
    std::cerr << "tamaro-render: cannot encode the picture for " << path << "\n";
    return false;
  }
  return WriteFile(path, png);
}

// The sizes the program's icon is drawn at: a Windows icon file holds them
// all, the desktop's icon theme one file each.
constexpr int kIconSizes[] = {16, 32, 48, 256};

bool WriteIconPng(const std::string& path, int size) {
  const QByteArray png = EncodePng(tamaro::qt::IconImage(size));
  return !png.isEmpty() && WriteFile(path, png);
}

// A Windows icon file of PNG images at every size.
bool WriteIcon(const std::string& path) {
  const auto& sizes = kIconSizes;
  std::vector<QByteArray> images;
  for (int size : sizes) {
    images.push_back(EncodePng(tamaro::qt::IconImage(size)));
    if (images.back().isEmpty()) return false;
  }
  QByteArray file;
  auto u16 = [&file](int v) { file.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&u16](qsizetype v) { u16(int(v & 0xFFFF)), u16(int((v >> 16) & 0xFFFF)); };
  u16(0), u16(1), u16(int(images.size()));  // reserved, type icon, count
  qsizetype offset = 6 + 16 * qsizetype(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = sizes[i] >= 256 ? 0 : sizes[i];  // 0 stands for 256
    file.append(char(size)).append(char(size)).append(char(0)).append(char(0));
    u16(1), u16(32), u32(images[i].size()), u32(offset);  // planes, bits, bytes, where
    offset += images[i].size();
  }
  for (const QByteArray& png : images) file.append(png);
  return WriteFile(path, file);
}

std::uint64_t ClockSeed() {
  auto t = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return t ^ (std::uint64_t{std::random_device{}()} << 32);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"tamaro-render: draws Tamaro's pictures without a display and writes PNG frames and traces"};
  app.set_version_flag("--version", "tamaro-render " + std::string(tamaro::kVersion));
  std::string size_text = "1920x1080", png, frames_dir, trace_path, seed_text;
  std::optional<int> first;
  int blocks = 1, every = 1;
  bool card = false;
  app.add_option("--size", size_text, "picture size WIDTHxHEIGHT in pixels")->capture_default_str();
  app.add_option("--seed", seed_text, "seed of the random generator, 0 to 2^64-1 (default: from the clock)");
  app.add_option("--first", first, "start with pattern N, as the dialog's test button N does")
      ->check(CLI::Range(0, 9));
  app.add_option("--blocks", blocks, "run K blocks, each with its fade-out, then stop")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--png", png, "write the final picture to this PNG file");
  app.add_option("--frames", frames_dir, "write a numbered PNG per displayed frame (60 a second) into DIR");
  app.add_option("--every", every, "with --frames, keep every Nth frame")->check(CLI::Range(1, 1000000));
  app.add_option("--trace", trace_path, "write every run-time call to FILE (trace format 1)");
  app.add_flag("--card", card, "draw the test card of every drawing primitive instead");
  std::vector<std::int64_t> restart_at;
  app.add_option("--restart-at", restart_at,
                 "after displayed frame F (F,F,... for more), restart the run as the hint's closing does")
      ->delimiter(',')
      ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
  std::string video_path;
  int fps = 60;
  bool lossless = false;
  app.add_option("--video", video_path, "write the displayed frames as a video: .webm (VP9), .mp4 (H.264), .mkv (FFV1)");
  app.add_option("--fps", fps, "with --video, 60 or 30 frames a second")->check(CLI::IsMember({30, 60}))->needs("--video");
  app.add_flag("--lossless", lossless, "with --video, bit-exact: VP9's lossless mode in .webm, or .mkv")->needs("--video");
  std::string icon_path;
  int icon_size = 0;
  app.add_option("--icon", icon_path,
                 "write the program's icon and stop: a Windows icon file of every size, or with --icon-size one PNG");
  app.add_option("--icon-size", icon_size, "with --icon, one PNG image of this size: 16, 32, 48 or 256")
      ->check(CLI::IsMember(std::vector<int>(std::begin(kIconSizes), std::end(kIconSizes))))
      ->needs("--icon");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11's message quotes what it was given: only a short part of it.
    std::cerr << "tamaro-render: " << tamaro::Shortened(e.what(), 4 * tamaro::kQuoteLimit) << "\n";
    return 2;
  }
  std::string error;
  auto size = ParseSize(size_text, error);
  if (!size) {
    std::cerr << "tamaro-render: " << error << "\n";
    return 2;
  }
  std::optional<std::uint64_t> seed;
  if (app.count("--seed") && !(seed = ParseSeed(seed_text, error))) {
    std::cerr << "tamaro-render: " << error << "\n";
    return 2;
  }
  for (const char* name : {"--png", "--frames", "--trace", "--icon", "--video"}) {
    if (app.count(name) && app.get_option(name)->as<std::string>().empty()) {
      std::cerr << "tamaro-render: " << name << " wants a file name, not an empty one\n";
      return 2;
    }
  }

  std::optional<tamaro::render::VideoKind> video_kind;
  if (!video_path.empty() && !(video_kind = tamaro::render::VideoKindFor(video_path, lossless, size->width,
                                                                           size->height, error))) {
    std::cerr << "tamaro-render: " << error << "\n";
    return 2;
  }
  if (card && (!restart_at.empty() || video_kind)) {
    std::cerr << "tamaro-render: --card draws one picture: no --restart-at or --video with it\n";
    return 2;
  }

  // Text needs a GUI application; the offscreen platform needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tamaro::qt::InstallMessageHandler("tamaro-render");
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QGuiApplication qt(qt_argc, qt_argv);

  if (!icon_path.empty()) return (icon_size ? WriteIconPng(icon_path, icon_size) : WriteIcon(icon_path)) ? 0 : 1;

  const tamaro::TextHook text = tamaro::qt::MakeTextHook(tamaro::qt::SaverFont());
  std::unique_ptr<Surface> card_surface;
  std::unique_ptr<tamaro::render::RenderRun> run;
  if (card) {
    card_surface = std::make_unique<Surface>(size->width, size->height, tamaro::ScaleUnit::Points);
    card_surface->SetTextHook(text);
    card_surface->fore_colour = tamaro::form1::kForeColour;  // the saver window's ForeColor
    DrawTestCard(*card_surface);
  } else {
    if (!frames_dir.empty()) {
      // The folder, with the system's word for why it cannot be had.
      std::error_code made, is_folder;
      std::filesystem::create_directories(frames_dir, made);
      if (made || !std::filesystem::is_directory(frames_dir, is_folder)) {
        std::cerr << "tamaro-render: cannot create the folder " << frames_dir << ": "
                  << (made ? made.message() : std::string("a file of that name is in the way")) << "\n";
        return 1;
      }
    }
    std::unique_ptr<tamaro::render::OutputFile> trace_file;
    std::unique_ptr<tamaro::render::FileBuffer> trace_buffer;
    std::unique_ptr<std::ostream> trace;
    if (!trace_path.empty()) {
      trace_file = std::make_unique<tamaro::render::OutputFile>(trace_path);
      if (!trace_file->ok()) {
        std::cerr << "tamaro-render: " << trace_file->error() << "\n";
        return 1;
      }
      trace_buffer = std::make_unique<tamaro::render::FileBuffer>(*trace_file);
      trace = std::make_unique<std::ostream>(trace_buffer.get());
    }
    const std::uint64_t used_seed = seed ? *seed : ClockSeed();
    if (!seed) std::cerr << "tamaro-render: seed " << used_seed << "\n";
    std::unique_ptr<tamaro::render::VideoWriter> video;
    if (video_kind) {
      video = tamaro::render::VideoWriter::Open(video_path, *video_kind, size->width, size->height, fps, error);
      if (!video) {
        std::cerr << "tamaro-render: " << error << "\n";
        return 1;
      }
    }
    run = std::make_unique<tamaro::render::RenderRun>(
        size->width, size->height, text, used_seed,
        first ? tamaro::TestRequestFor(*first) : std::string(tamaro::kNoTestRequest));
    run->StopAfterBlocks(blocks);
    if (trace) run->StartTrace(trace.get());
    const Surface& surface = run->surface();
    std::sort(restart_at.begin(), restart_at.end());
    auto next_restart = restart_at.begin();
    std::int64_t frames_written = 0;
    const int video_step = tamaro::pacing::kFramesPerSecond / fps;
    const auto started = std::chrono::steady_clock::now();
    tamaro::render::Progress progress(blocks);
    while (run->blocks_done() < blocks && run->Frame()) {
      const std::int64_t frame = run->frames();
      if (!frames_dir.empty() && frame % every == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        if (!SavePng(surface, frames_dir + "/" + name)) {
          progress.Clear();
          std::cerr << "tamaro-render: stopped after " << frames_written << " frame(s) written to " << frames_dir
                    << "\n";
          return 1;
        }
        ++frames_written;
      }
      if (video && frame % video_step == 0 && !video->Add(surface)) {
        progress.Clear();
        std::cerr << "tamaro-render: " << video->error() << "\n";
        return 1;
      }
      // Restarts after this frame, as the hint closing after it would.
      while (next_restart != restart_at.end() && *next_restart <= frame) {
        if (*next_restart == frame) run->Restart();
        ++next_restart;
      }
      progress.Update(run->blocks_done(), run->current_block(), frame);
    }
    progress.Clear();
    if (video && !video->Finish()) {
      std::cerr << "tamaro-render: " << video->error() << "\n";
      return 1;
    }
    std::cerr << "tamaro-render: " << run->blocks_done() << " block(s), " << run->frames() << " frames ("
              << double(run->frames()) / tamaro::pacing::kFramesPerSecond << " s at 60 frames a second), rendered in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s; "
              << run->doevents_count() << " DoEvents, " << surface.pixels_written() << " pixels written\n";
    if (trace) {
      trace->flush();
      if (!*trace || !trace_file->Commit()) {
        std::cerr << "tamaro-render: " << trace_file->error() << "\n";
        return 1;
      }
    }
  }

  if (!png.empty()) {
    if (!SavePng(card ? *card_surface : run->surface(), png)) return 1;
    std::cerr << "tamaro-render: wrote " << png << "\n";
  }
  return 0;
}
