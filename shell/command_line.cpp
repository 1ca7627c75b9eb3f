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

}  // namespace

StartAction Dispatch(std::string_view line) {
  const std::string_view first_two = line.substr(0, 2);
  if (first_two == "/p" || first_two == "/P") return StartAction::EndAtOnce;
  if (line == "/s" || line == "/S") return StartAction::RunSaver;
  if (line == "/c" || line == "/C" || line.empty()) return StartAction::ShowConfig;
  if (IsSettingsWithWindow(line)) return StartAction::ShowConfig;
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

std::string CommandLineText(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace tamaro
