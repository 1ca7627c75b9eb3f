/*
 * Decides what the program does from its command line, taken as one string with blanks between the
 * arguments. Dispatch picks the action, and SettingsWindow, HackTarget, IdleArgument and IdleLocks
 * read the same line again for its details. The number readers accept a text only if it is used up
 * to its last character, and give none otherwise. Nothing is remembered between calls.
 */
#include "shell/command_line.h"

#include "shell/saver_log.h"

#include <charconv>

namespace tamaro {
namespace {

// "/c:N" or "/c N", N a window number of one or more digits.
bool IsSettingsWithWindow(std::string_view line) {
  const std::string_view first_two = line.substr(0, 2);
  if ((first_two != "/c" && first_two != "/C") || line.size() <= 3 || (line[2] != ':' && line[2] != ' ')) return false;
  for (char ch : line.substr(3))
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The daemon's words for a hack, with one dash as every hack of the daemon
// takes them, or two: "-root", or "-window-id ID", either after "-window".
struct HackWords {
  bool root = false;
  std::string_view window_id;
};
// Works through its own copy of the line, each word found being cut off the front. "-window -root"
// loses "-window", then "-root", and is a root line because nothing is left; "-root x" is refused.
std::optional<HackWords> ParseHack(std::string_view line) {
  auto take = [&line](std::string_view word) {
    for (std::string_view dashes : {"-", "--"}) {
      const std::size_t n = dashes.size() + word.size();
      // The word must end the line or be followed by a blank, so "window" does not match the start
      // of "-window-id 5".
      if (line.substr(0, dashes.size()) == dashes && line.substr(dashes.size(), word.size()) == word &&
          (line.size() == n || line[n] == ' ')) {
        // The blank after the word goes too; min covers a word that ends the line.
        line.remove_prefix(std::min(line.size(), n + 1));
        return true;
      }
    }
    return false;
  };
  take("window");
  if (take("root")) return line.empty() ? std::optional<HackWords>(HackWords{true, {}}) : std::nullopt;
  // The ID is not checked here: a line with a bad or absent ID still counts as a hack line, and
  // HackTarget gives none for it.
  if (take("window-id")) return HackWords{false, line};
  return std::nullopt;
}

bool IsHackLine(std::string_view line) { return ParseHack(line).has_value(); }

// A window number: decimal, or hex after 0x; never 0.
std::optional<std::uint64_t> WindowNumber(std::string_view text) {
  int base = 10;
  // from_chars takes no "0x" itself, so it is cut off first: "0x1a" gives 26. A bare "0x" is left
  // as it is and fails as decimal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint64_t window = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), window, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || window == 0) return std::nullopt;
  return window;
}

}  // namespace

std::optional<std::uint64_t> SeedSetting(std::string_view text) {
  std::uint64_t seed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  // Zero is a valid seed, unlike a window number.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seed;
}

bool GoesOnAfter(CopyCheck check) {
  switch (check) {
    case CopyCheck::OnlyCopy: return true;
    case CopyCheck::AnotherRuns: saver_log::SecondCopy(); return false;
    // A check that could not be made does not stop the program; it is only logged.
    case CopyCheck::CannotCheck: saver_log::NoOneCopyCheck(); return true;
  }
  return true;
}

// Departure: "/c:N" and "/c N" (the settings page's) open the dialog, and a
// line that matches nothing ends the program with a usage, rather than
// leaving an invisible process that never ends.
StartAction Dispatch(std::string_view line, bool in_daemon_window) {
  // Started by the daemon with no argument: draw into the daemon's window.
  if (line.empty() && in_daemon_window) return StartAction::DrawInto;
  const std::string_view first_two = line.substr(0, 2);
  // Only the first two characters count here, so "/p:123" ends the program as well, while "/s"
  // must be the whole line.
  if (first_two == "/p" || first_two == "/P") return StartAction::EndAtOnce;
  if (line == "/s" || line == "/S") return StartAction::RunSaver;
  if (line == "--help" || line == "-h") return StartAction::ShowHelp;
  if (line == "--version") return StartAction::ShowVersion;
  if (line == "--lock") return StartAction::Lock;
  if (line == "--idle" || line.starts_with("--idle ") || line.starts_with("--idle=")) return StartAction::WaitForIdle;
  // An empty line gets here only when the program is not in the daemon's window.
  if (line == "/c" || line == "/C" || line.empty()) return StartAction::ShowConfig;
  if (IsSettingsWithWindow(line)) return StartAction::ShowConfig;
  if (IsHackLine(line)) return StartAction::DrawInto;
  return StartAction::Unknown;
}

std::string_view IdleArgument(std::string_view line) {
  if (!line.starts_with("--idle")) return {};
  // "--idle=5m --lock" loses "--idle", then "=", then " --lock", which leaves "5m".
  line.remove_prefix(6);
  if (!line.empty()) line.remove_prefix(1);  // the blank or the '='
  if (line.ends_with(" --lock")) line.remove_suffix(7);
  return line;
}

bool IdleLocks(std::string_view line) { return line.starts_with("--idle") && line.ends_with(" --lock"); }

std::optional<std::uint64_t> SettingsWindow(std::string_view line) {
  if (!IsSettingsWithWindow(line)) return std::nullopt;
  std::uint64_t window = 0;
  const std::string_view number = line.substr(3);
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), window);
  // "/c:0" and a number too large for 64 bits still open the dialog through Dispatch, but give no
  // window here.
  if (ec != std::errc() || end != number.data() + number.size() || window == 0) return std::nullopt;
  return window;
}

std::optional<std::uint64_t> HackTarget(std::string_view line, std::string_view environment_window) {
  // An empty line is treated as "-root".
  const std::optional<HackWords> words = line.empty() ? std::optional<HackWords>(HackWords{true, {}}) : ParseHack(line);
  if (!words) return std::nullopt;
  if (!words->root) return WindowNumber(words->window_id);
  // Zero stands for root with no window named by the environment; WindowNumber refuses 0, so the
  // two cannot be confused.
  if (environment_window.empty()) return std::uint64_t{0};
  return WindowNumber(environment_window);
}

std::string Shortened(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  // With limit 5, "abcd" followed by a two-byte character and "f" is cut back to 4 bytes, as byte
  // 5 is inside that character: "abcd... (7 bytes)".
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string CommandLineText(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) {
    // The arguments "--idle", "5m", "--lock" become "--idle 5m --lock", the form the functions
    // above match.
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

std::optional<std::uint32_t> IdleTimeSetting(std::string_view text) {
  std::uint32_t unit = 1;
  if (!text.empty()) {
    // A number without a unit is in seconds; a unit without a number leaves an empty text, refused
    // below.
    switch (text.back()) {
      case 's': unit = 1; text.remove_suffix(1); break;
      case 'm': unit = 60; text.remove_suffix(1); break;
      case 'h': unit = 60 * 60; text.remove_suffix(1); break;
      default: break;
    }
  }
  std::uint32_t count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Dividing the limit by the unit, rather than multiplying first, keeps a huge count from
  // overflowing past the check. "5m" passes as 5 and returns 300.
  if (count == 0 || count > kLongestIdleSeconds / unit) return std::nullopt;
  return count * unit;
}

}  // namespace tamaro
