/*
 * Builds each record as one string and hands it to Line, the one place that writes to the stream.
 * Value, Text and Shape test for a stream before formatting, so an untraced run builds no strings.
 * The stream is borrowed and must stay alive until Start replaces it.
 */
#include "engine/trace.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace tamaro {
namespace {

// Shortest text that reads back to the same value. A standard library
// without std::to_chars for reals (the web build's) takes the fewest %g
// digits that read back.
template <typename T>
void AppendNumber(std::string& out, T value) {
  char buf[64];
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>) {
    // Nine significant digits bring back any float, so the loop ends there at the latest, also for
    // NaN, which never compares equal. 0.25 fails at one digit and stops at two.
    for (int digits = 1; digits <= 9; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
      if (static_cast<T>(std::strtod(buf, nullptr)) == value || digits == 9) break;
    }
    out += buf;
  } else
#endif
  {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? end : buf);
  }
}

template <typename T>
std::string Named(std::string_view name, T value) {
  std::string line(name);
  line += ' ';
  AppendNumber(line, value);
  return line;
}

}  // namespace

void Trace::Start(std::ostream* out, float scale_width, float scale_height, float width, float height) {
  // Set first, so that the header already goes to the new stream.
  out_ = out;
  Line("tamaro-trace 1");
  if (out_) Line(Numbers("window", {scale_width, scale_height, width, height}));
}

void Trace::Line(std::string_view line) {
  if (!out_) return;
  out_->write(line.data(), static_cast<std::streamsize>(line.size()));
  out_->put('\n');
}

void Trace::Value(std::string_view name, float value) {
  if (out_) Line(Named(name, value));
}

void Trace::Value(std::string_view name, int value) {
  if (out_) Line(Named(name, value));
}

void Trace::Text(std::string_view name, std::string_view text) {
  if (!out_) return;
  std::string line(name);
  line += ' ';
  line += text;
  Line(line);
}

void Trace::Shape(std::string_view kind, std::initializer_list<float> numbers, Colour colour) {
  if (!out_) return;
  std::string line = Numbers(kind, numbers);
  // Exactly full: a space, six digits and the terminator. The mask keeps the colour to six digits;
  // 0xFF gives " 0000ff".
  char hex[8];
  std::snprintf(hex, sizeof hex, " %06x", static_cast<unsigned>(colour & 0xFFFFFFu));
  line += hex;
  Line(line);
}

std::string Trace::Numbers(std::string_view kind, std::initializer_list<float> numbers) {
  std::string line(kind);
  for (float n : numbers) {
    line += ' ';
    AppendNumber(line, n);
  }
  return line;
}

}  // namespace tamaro
