// The saver's time and seeds on Qt: seconds on a monotonic clock from when
// it was made, and a seed for Randomize taken from the clock (or from
// TAMARO_SEED, a decimal number, so that benchmarks and tests can run the
// same pictures again).
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tamaro::qt {

class SaverClock {
 public:
  SaverClock() { clock_.start(); }
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }
  static std::uint64_t Seed() {
    if (const char* text = std::getenv("TAMARO_SEED")) {
      std::uint64_t seed = 0;
      const char* end = text + std::strlen(text);
      const auto [ptr, ec] = std::from_chars(text, end, seed);
      if (ec == std::errc() && ptr == end && ptr != text) return seed;
    }
    return QRandomGenerator::system()->generate64() ^ static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace tamaro::qt
