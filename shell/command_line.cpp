#include "shell/command_line.h"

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

constexpr std::string_view kWindowIdSwitch = "--window-id ";

bool IsHackLine(std::string_view line) { return line == "--root" || line.rfind(kWindowIdSwitch, 0) == 0; }

// A window number: decimal, or hex after 0x; never 0.
std::optional<std::uint64_t> WindowNumber(std::string_view text) {
  int base = 10;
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
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seed;
}

// Departure: "/c:N" and "/c N" (the settings page's) open the dialog, and a
// line that matches nothing ends the program with a usage, rather than
// leaving an invisible process that never ends.
StartAction Dispatch(std::string_view line) {
  const std::string_view first_two = line.substr(0, 2);
  if (first_two == "/p" || first_two == "/P") return StartAction::EndAtOnce;
  if (line == "/s" || line == "/S") return StartAction::RunSaver;
  if (line == "--help" || line == "-h") return StartAction::ShowHelp;
  if (line == "/c" || line == "/C" || line.empty()) return StartAction::ShowConfig;
  if (IsSettingsWithWindow(line)) return StartAction::ShowConfig;
  if (IsHackLine(line)) return StartAction::DrawInto;
  return StartAction::Unknown;
}

std::optional<std::uint64_t> SettingsWindow(std::string_view line) {
  if (!IsSettingsWithWindow(line)) return std::nullopt;
  std::uint64_t window = 0;
  const std::string_view number = line.substr(3);
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), window);
  if (ec != std::errc() || end != number.data() + number.size() || window == 0) return std::nullopt;
  return window;
}

std::optional<std::uint64_t> HackWindow(std::string_view line, std::string_view environment_window) {
  if (line == "--root") {
    if (environment_window.empty()) return std::uint64_t{0};
    return WindowNumber(environment_window);
  }
  if (line.rfind(kWindowIdSwitch, 0) == 0) return WindowNumber(line.substr(kWindowIdSwitch.size()));
  return std::nullopt;
}

std::string CommandLineText(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace tamaro
