// tamaro-render: draws Tamaro's pictures with no display and writes PNG.
#include <CLI/CLI.hpp>
#include <QGuiApplication>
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
#include <string>

#include "engine/pacing.h"
#include "engine/test_request.h"
#include "shell/command_line.h"
#include "shell/saver_window_design.h"
#include "platform/qt/qt_messages.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/surface_image.h"
#include "surface/surface.h"
#include "tools/render/icon_file.h"
#include "tools/render/output_file.h"
#include "tools/render/png_file.h"
#include "tools/render/progress.h"
#include "tools/render/render_run.h"
#include "tools/render/test_card.h"
#include "tools/render/video.h"

namespace {

using tamaro::Surface;

struct Size {
  int width = 1920, height = 1080;
};

// "WxH" in pixels, each side 1..32767 and at most 100 million pixels.
std::optional<Size> ParseSize(const std::string& text, std::string& error) {
  // Splits at the first x only, so in "10x20x30" the height part is "20x30" and is refused for
  // what follows the digits.
  auto x = text.find_first_of("xX");
  Size s;
  // The whole part must be used up, not just a leading number. An empty part or a number too big
  // for int fails here too, while "-5" parses and is left to the range check.
  auto parse = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size();
  };
  if (x == std::string::npos || !parse(std::string_view(text).substr(0, x), s.width) ||
      !parse(std::string_view(text).substr(x + 1), s.height)) {
    error = "--size wants WIDTHxHEIGHT in pixels, such as 1920x1080, not '" + tamaro::Shortened(text) + "'";
    return std::nullopt;
  }
  // Both sides can be in range and the area still too large: 10000x10000 is just allowed,
  // 20000x10000 is not. The product is taken in 64 bits.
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
  // A bare "0x" is too short to count as a prefix, so it stays decimal and fails on the x. "0x1F"
  // gives 31, and "010" is decimal 10.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t seed = 0;
  // The empty test is needed because all_of is true for no characters. The cast to unsigned char
  // keeps isxdigit defined for bytes above 127.
  const bool plain = !digits.empty() && std::all_of(digits.begin(), digits.end(), [base](char c) {
    return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
  });
  if (plain) {
    // Digits alone do not prove the value fits: 18446744073709551616 is one too many, from_chars
    // reports it out of range, and the error below is given.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed, base);
    if (ec == std::errc() && end == digits.data() + digits.size()) return seed;
  }
  error = "--seed wants a whole number from 0 to 18446744073709551615 (decimal, or hex after 0x), not '" +
          tamaro::Shortened(text) + "'";
  return std::nullopt;
}


}  // namespace

// Returns 2 for a command line it refuses and 1 when the work itself fails. The options are
// checked before Qt starts and before any output is opened, so a refused command leaves no files
// behind.
int main(int argc, char** argv) {
  CLI::App app{"tamaro-render: draws Tamaro's pictures without a display and writes PNG frames and traces"};
  app.set_version_flag("--version", "tamaro-render " + std::string(tamaro::kVersion));
  std::string size_text = "1920x1080", png, frames_dir, trace_path, seed_text;
  // Optional because 0 is a valid pattern number and must differ from not being given.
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
      ->check(CLI::IsMember(std::vector<int>(std::begin(tamaro::render::kIconSizes), std::end(tamaro::render::kIconSizes))))
      ->needs("--icon");
  // The help and version exceptions derive from ParseError, so they must be caught first;
  // otherwise asking for help would end as an error with status 2.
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
  // Goes by whether the option was given, not by its text, so an empty --seed is an error and does
  // not fall back to the clock.
  if (app.count("--seed") && !(seed = ParseSeed(seed_text, error))) {
    std::cerr << "tamaro-render: " << error << "\n";
    return 2;
  }
  // Further down an empty name means the option was not given. Without this check, --png with an
  // empty name would end with status 0 and no picture.
  for (const char* name : {"--png", "--frames", "--trace", "--icon", "--video"}) {
    if (app.count(name) && app.get_option(name)->as<std::string>().empty()) {
      std::cerr << "tamaro-render: " << name << " wants a file name, not an empty one\n";
      return 2;
    }
  }

  std::optional<tamaro::render::VideoKind> video_kind;
  // Needs the parsed size, so it comes after ParseSize. From here on, video_kind being set is what
  // says a video is wanted.
  if (!video_path.empty() && !(video_kind = tamaro::render::VideoKindFor(video_path, lossless, size->width,
                                                                           size->height, error))) {
    std::cerr << "tamaro-render: " << error << "\n";
    return 2;
  }
  // The card branch has no frame loop, so these options would otherwise be ignored without a word.
  if (card && (!restart_at.empty() || video_kind)) {
    std::cerr << "tamaro-render: --card draws one picture: no --restart-at or --video with it\n";
    return 2;
  }

  // Text needs a GUI application; the offscreen platform needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tamaro::qt::InstallMessageHandler("tamaro-render");
  // Qt gets only the program name, so it never tries to read this program's options.
  // QGuiApplication keeps references to both variables, so they must live as long as it does.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QGuiApplication qt(qt_argc, qt_argv);

  // An icon size of 0 means the option was not given, as its check admits only the listed sizes.
  // Returning here means no picture is drawn, whatever else was asked for.
  if (!icon_path.empty()) return (icon_size ? tamaro::render::WriteIconPng(icon_path, icon_size) : tamaro::render::WriteIcon(icon_path)) ? 0 : 1;

  const tamaro::TextHook text = tamaro::qt::MakeTextHook(tamaro::qt::SaverFont());
  // Both live outside the branches because --png at the end saves from whichever one was made.
  std::unique_ptr<Surface> card_surface;
  std::unique_ptr<tamaro::render::RenderRun> run;
  if (card) {
    card_surface = std::make_unique<Surface>(size->width, size->height, tamaro::ScaleUnit::Points);
    card_surface->SetTextHook(text);
    card_surface->fore_colour = tamaro::form1::kForeColour;  // the saver window's ForeColor
    tamaro::render::DrawTestCard(*card_surface);
  } else {
    if (!frames_dir.empty()) {
      // The folder, with the system's word for why it cannot be had.
      std::error_code made, is_folder;
      // A folder that already exists is no error. The error_code forms are used so that a failure
      // becomes a message and status 1, not an exception.
      std::filesystem::create_directories(frames_dir, made);
      if (made || !std::filesystem::is_directory(frames_dir, is_folder)) {
        std::cerr << "tamaro-render: cannot create the folder " << frames_dir << ": "
                  << (made ? made.message() : std::string("a file of that name is in the way")) << "\n";
        return 1;
      }
    }
    // The stream writes through the buffer into the file. Declared in this order, they are
    // destroyed in reverse, so neither the stream nor the buffer outlives what it writes to.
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
    // Tests whether a seed was given, so --seed 0 is honoured. A seed chosen here is printed,
    // which lets the same run be asked for again.
    const std::uint64_t used_seed = seed ? *seed : tamaro::MachineSeed();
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
    // The loop walks this list once with a single cursor, so it must be in ascending order
    // whatever order the user gave.
    std::sort(restart_at.begin(), restart_at.end());
    auto next_restart = restart_at.begin();
    std::int64_t frames_written = 0;
    // With 60 frames a second, --fps 30 gives a step of 2, so only even-numbered frames reach the
    // video.
    const int video_step = tamaro::pacing::kFramesPerSecond / fps;
    const auto started = std::chrono::steady_clock::now();
    tamaro::render::Progress progress(blocks);
    // The block count is tested first, so no further frame is run once the last block is done.
    // Frame returning false also ends the loop.
    while (run->blocks_done() < blocks && run->Frame()) {
      const std::int64_t frame = run->frames();
      // File names carry the frame's own number, not a running count: with --every 3 the names go
      // 000003, 000006, 000009.
      if (!frames_dir.empty() && frame % every == 0) {
        // Large enough for any 64-bit number: 6 characters before it, at most 20 for it, 4 after
        // and the closing zero make 31.
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        if (!tamaro::render::SavePng(surface, frames_dir + "/" + name)) {
          progress.Clear();
          // Frames saved before the failure are left in the folder, hence the count.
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
        // The frame has already gone to its PNG and the video, so both show it as it was before
        // the restart. Numbers past the end of the run are never reached and have no effect.
        if (*next_restart == frame) run->Restart();
        ++next_restart;
      }
      progress.Update(run->blocks_done(), run->current_block(), frame);
    }
    progress.Clear();
    // Reached only when the loop ends normally; the error returns above leave without calling
    // Finish.
    if (video && !video->Finish()) {
      std::cerr << "tamaro-render: " << video->error() << "\n";
      return 1;
    }
    std::cerr << "tamaro-render: " << run->blocks_done() << " block(s), " << run->frames() << " frames ("
              << double(run->frames()) / tamaro::pacing::kFramesPerSecond << " s at 60 frames a second), rendered in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s; "
              << run->doevents_count() << " DoEvents, " << surface.pixels_written() << " pixels written\n";
    if (trace) {
      // The flush pushes what the stream still holds down to the file before Commit. The stream's
      // state is tested first, so a trace with a failed write is not committed.
      trace->flush();
      if (!*trace || !trace_file->Commit()) {
        std::cerr << "tamaro-render: " << trace_file->error() << "\n";
        return 1;
      }
    }
  }

  if (!png.empty()) {
    // Comes after the video and trace are finished, so a failure here does not cost them. For a
    // run, this is the surface as the last frame or restart left it.
    if (!tamaro::render::SavePng(card ? *card_surface : run->surface(), png)) return 1;
    std::cerr << "tamaro-render: wrote " << png << "\n";
  }
  return 0;
}
