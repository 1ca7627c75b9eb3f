// Event lines for tests and diagnostics ("block 5", "hint shown"). The words
// live with the rules that write them, in the shell and the dialog; a
// front-end only says where the lines go (TAMARO_EVENT_LOG names a file).
#pragma once

#include <functional>
#include <string_view>

namespace tamaro::event_log {

using Sink = std::function<void(std::string_view line)>;

// Where every line goes from now on; none (the default) drops them.
void SetSink(Sink sink);
// One line, without its line end.
void Line(std::string_view line);

}  // namespace tamaro::event_log
