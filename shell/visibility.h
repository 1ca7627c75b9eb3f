// Whether anybody can see a saver window's picture, and the looks at what a
// display does not announce (the input's grab, the monitors' power), each
// on its period. A window nobody sees does no work and presents nothing.
#pragma once

#include "engine/pacing_clock.h"

namespace tamaro {

// One window's visibility: seen by its monitor's power and what covers it (as
// its front-end reports them), and by a compositor's frame callbacks
// (Wayland): a window whose callback has not come for kUnseenAfter seconds
// is nobody's to see (the compositor stopped repainting its output) until
// it comes.
class Visibility {
 public:
  static constexpr double kUnseenAfter = 1.0;

  bool seen() const { return seen_; }
  // Whether that changed it. Seen again, no callback is outstanding.
  bool Set(bool seen) {
    if (seen_ == seen) return false;
    seen_ = seen;
    if (seen) asked_ = -1;
    return true;
  }
  // A frame callback asked with a commit at `now`: the first outstanding
  // one's time counts.
  void FrameAsked(double now) {
    if (asked_ < 0) asked_ = now;
  }
  void FrameCame() { asked_ = -1; }
  // Seen, but its callback outstanding for over kUnseenAfter at `now`.
  bool Late(double now) const { return seen_ && asked_ >= 0 && now - asked_ > kUnseenAfter; }
  // When it will be late, if its callback does not come (kNoWake: never).
  double late_at() const { return seen_ && asked_ >= 0 ? asked_ + kUnseenAfter + WakeGrid::kSlack : kNoWake; }

 private:
  bool seen_ = true;
  double asked_ = -1;  // when the callback outstanding was asked; -1: none
};

// The looks a front-end needs (FrontEnd::LookAtInput, LookAtPower), on the
// core's wakes. The input is looked at every wake, and the display asked
// about it every kInputPeriod after its last answer; the power every
// kPowerPeriod, for which the core also wakes while some window is unseen
// (a monitor that comes back on sends no notice).
class DisplayLooks {
 public:
  static constexpr double kInputPeriod = 2.0;
  static constexpr double kPowerPeriod = 2.0;

  bool input = false;  // the front-end holds the input and looks at it
  bool power = false;  // the front-end asks its display about the power

  // At a wake at `now`: whether the input look asks the display.
  bool InputAsksDisplay(double now) const { return now + WakeGrid::kSlack >= input_at_; }
  // When the input look next asks the display.
  double input_at() const { return input_at_; }
  // The display answered about the input at `now`.
  void InputAnswered(double now) { input_at_ = now + kInputPeriod; }
  // At a wake at `now`: whether the power look is due; if so it is taken.
  bool TakePower(double now) {
    if (!power || now + WakeGrid::kSlack < power_at_) return false;
    power_at_ = now + kPowerPeriod;
    return true;
  }
  // When the power look is due next (at once before the first).
  double power_at() const { return power_at_; }

 private:
  double input_at_ = -kNoWake;
  double power_at_ = -kNoWake;
};

}  // namespace tamaro
