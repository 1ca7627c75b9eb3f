// The saver's time and seeds on Qt: seconds on a monotonic clock from when
// it was made, and a seed for Randomize taken from the clock (or from
// TAMARO_SEED, a decimal number, so that benchmarks and tests can run the
// same pictures again).
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdlib>

#include "shell/command_line.h"

namespace tamaro::qt {

class SaverClock {
 public:
  SaverClock() { clock_.start(); }
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }
  static std::uint64_t Seed() {
    if (const char* text = std::getenv("TAMARO_SEED"))
      if (const auto seed = SeedSetting(text)) return *seed;
    return QRandomGenerator::system()->generate64() ^ static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace tamaro::qt
