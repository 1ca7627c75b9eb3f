// The trace: every run-time call, one per line, in the order made (format 1,
// described in the README). Written only when a front-end asks for it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "surface/numbers.h"

namespace tamaro {

class Trace {
 public:
  // Starts writing to `out` (nullptr stops): the header and the window line
  // with ScaleWidth, ScaleHeight, Width and Height.
  void Start(std::ostream* out, float scale_width, float scale_height, float width, float height);
  bool on() const { return out_ != nullptr; }

  void Line(std::string_view line);
  void Value(std::string_view name, float value);  // "rnd 0.5"
  void Value(std::string_view name, int value);    // "drawwidth 2"
  void Text(std::string_view name, std::string_view text);
  // A shape: "circle X Y R RRGGBB" (three numbers) or "line X1 Y1 X2 Y2 RRGGBB".
  void Shape(std::string_view kind, std::initializer_list<float> numbers, Colour colour);

 private:
  static std::string Numbers(std::string_view kind, std::initializer_list<float> numbers);
  std::ostream* out_ = nullptr;
};

}  // namespace tamaro
