// Wall clock of the program: seconds since midnight and today's date.
#pragma once

#include "tables/date.h"

namespace quendral {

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

}  // namespace quendral
