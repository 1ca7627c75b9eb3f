// The run time's number semantics: 16-bit integers, single-precision reals,
// rounding, colours, the fade of a colour channel and the random generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace tamaro {

using Int16 = std::int16_t;
using Colour = std::uint32_t;  // 0x00RRGGBB

inline constexpr int kInt16Min = -32768;
inline constexpr int kInt16Max = 32767;

// A wider integer stored into a 16-bit one. Departure: a value out of range
// saturates at the bound; an overflow error would end the saver.
constexpr Int16 Clamp16(std::int64_t v) {
  return static_cast<Int16>(v < kInt16Min ? kInt16Min : v > kInt16Max ? kInt16Max : v);
}

// round(x): the nearest integer, an exact half to the even neighbour, never
// truncated, saturated to -32768..32767. Not-a-number stores as 0.
inline Int16 Round16(double x) {
  if (std::isnan(x)) return 0;
  if (x <= kInt16Min) return kInt16Min;
  if (x >= kInt16Max) return kInt16Max;
  double r = std::nearbyint(x);  // default rounding mode: to nearest, ties to even
  return static_cast<Int16>(r);
}

// 16-bit integer arithmetic as the patterns use it (a - b, |a|, a + b),
// saturating at the bounds instead of overflowing.
constexpr Int16 Sub16(int a, int b) { return Clamp16(std::int64_t{a} - b); }
constexpr Int16 Add16(int a, int b) { return Clamp16(std::int64_t{a} + b); }
constexpr Int16 Abs16(int a) { return Clamp16(a < 0 ? -std::int64_t{a} : a); }

// Fade of a colour channel by k: subtract k; below 1 the channel becomes 0.
inline void Fade(Int16& channel, int k) {
  int v = channel - k;
  channel = v < 1 ? Int16{0} : static_cast<Int16>(v);
}
inline void Fade(float& channel, float k) {
  channel -= k;
  if (channel < 1.0f) channel = 0.0f;
}

// RGB(r, g, b): a channel above 255 counts as 255 (and one below 0 as 0,
// though no caller passes one).
// A length in twips as whole pixels at a display's DPI: 1440 twips to the
// inch, to the nearest pixel. Every window's design is laid out this way.
inline int TwipsToPixels(double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

constexpr Colour RGB(int r, int g, int b) {
  auto c = [](int v) { return static_cast<Colour>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// The generator behind Rnd: uniform single-precision values in [0, 1) with
// 24 bits of resolution, from a seedable Mersenne Twister.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    engine_.seed(seq);
  }
  float Next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::mt19937 engine_;
};

}  // namespace tamaro
