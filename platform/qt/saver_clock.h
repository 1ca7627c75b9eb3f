// The saver's time and seeds on Qt: seconds on a monotonic clock from when
// it was made, and a seed for Randomize taken from the clock.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdint>

namespace tamaro::qt {

class SaverClock {
 public:
  SaverClock() { clock_.start(); }
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }
  static std::uint64_t Seed() {
    return QRandomGenerator::system()->generate64() ^ static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace tamaro::qt
