// Wall clock of the program: seconds since midnight and today's date.
#pragma once

namespace quendral {

struct CivilDate {
  int year, month, day;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with hundredths: 0 <= s < 86400.
  virtual double Seconds() = 0;
  virtual CivilDate Today() = 0;
};

// The system's local time.
class SystemClock : public Clock {
 public:
  double Seconds() override;
  CivilDate Today() override;
};

// A clock that moves only when told to; for tests and for the fake keyboard.
class FakeClock : public Clock {
 public:
  explicit FakeClock(double seconds = 0, CivilDate today = {2026, 12, 22})
      : seconds_(seconds), today_(today) {}
  double Seconds() override { return seconds_; }
  CivilDate Today() override { return today_; }
  // Moves on by `s` seconds, wrapping at midnight.
  void Advance(double s);
  void Set(double seconds) { seconds_ = seconds; }

 private:
  double seconds_;
  CivilDate today_;
};

}  // namespace quendral
