#include "shell/command_line.h"

namespace tamaro {

StartAction Dispatch(std::string_view line) {
  const std::string_view first_two = line.substr(0, 2);
  if (first_two == "/p" || first_two == "/P") return StartAction::EndAtOnce;
  if (line == "/s" || line == "/S") return StartAction::RunSaver;
  if (line == "/c" || line == "/C" || line.empty()) return StartAction::ShowConfig;
  // "/c:N" or "/c N", N a window number of one or more digits.
  if ((first_two == "/c" || first_two == "/C") && line.size() > 3 && (line[2] == ':' || line[2] == ' ')) {
    const std::string_view number = line.substr(3);
    bool digits = true;
    for (char ch : number) digits = digits && ch >= '0' && ch <= '9';
    if (digits) return StartAction::ShowConfig;
  }
  return StartAction::Unknown;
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
