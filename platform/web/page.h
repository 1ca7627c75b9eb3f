// What the page's address asks for: tamaro.html?seed=S&first=N&size=WxH&stop=F,
// or tamaro.html?dialog for the settings dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamaro::web {

struct PageRequest {
  bool dialog = false;
  std::optional<std::uint64_t> seed;  // decimal
  std::optional<int> first;           // 0..9
  int width = 0, height = 0;          // the canvas in pixels; 0: the window's
  std::int64_t stop = 0;              // stop after this many displayed frames; 0: never
};

// The page's query string, "?a=b&c" or empty. A value that does not parse
// is ignored, as if it were not there (the page still shows the saver).
PageRequest ParsePageRequest(const std::string& query);

}  // namespace tamaro::web
