// A clock that moves only when told to.
#pragma once

#include <cmath>

#include "services/clock.h"

namespace quendral::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(double seconds = 0, CivilDate today = {2026, 12, 22})
      : seconds_(seconds), today_(today) {}
  double Seconds() override { return seconds_; }
  CivilDate Today() override { return today_; }
  // Moves on by `s` seconds, wrapping at midnight.
  void Advance(double s) {
    seconds_ = std::fmod(seconds_ + s, 86400.0);
    if (seconds_ < 0) seconds_ += 86400.0;
  }
  void Set(double seconds) { seconds_ = seconds; }

 private:
  double seconds_;
  CivilDate today_;
};

}  // namespace quendral::test
