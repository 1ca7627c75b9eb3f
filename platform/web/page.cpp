/*
 * Splits the query at each '&', then each item at its first '=', and fills a PageRequest from the
 * keys it knows, skipping others; Whole parses and range-checks the plain numbers.
 */
#include "platform/web/page.h"

#include <charconv>
#include <string_view>

#include "shell/command_line.h"

namespace tamaro::web {
namespace {

template <class Int>
std::optional<Int> Whole(std::string_view text, Int lo, Int hi) {
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "12px" parses as 12 but stops at 'p', so it gives
  // nothing.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
    return std::nullopt;
  return value;
}

}  // namespace

PageRequest ParsePageRequest(const std::string& query) {
  PageRequest request;
  std::string_view rest(query);
  if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    // Without the npos case, npos + 1 would wrap to 0 and the last item would be read forever.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const std::size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
    if (key == "dialog") {
      request.dialog = true;
    } else if (key == "seed") {
      request.seed = SeedSetting(value);
    } else if (key == "first") {
      request.first = Whole<int>(value, 0, 9);
    } else if (key == "stop") {
      request.stop = Whole<std::int64_t>(value, 1, std::int64_t{1} << 40).value_or(0);
    } else if (key == "size") {
      const std::size_t x = value.find('x');
      const auto w = Whole<int>(value.substr(0, x), 1, 8192);
      // For "800", with no 'x', the width parses but the height stays empty, so neither is set.
      const auto h = x == std::string_view::npos ? std::nullopt : Whole<int>(value.substr(x + 1), 1, 8192);
      if (w && h) request.width = *w, request.height = *h;
    }
  }
  return request;
}

}  // namespace tamaro::web
