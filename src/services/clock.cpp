/*
 * Reads the system clock and breaks it down into local time of day and date.
 */
#include "services/clock.h"

#include <cmath>
#include <ctime>

namespace quendral {

double SystemClock::Seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // Rounding down keeps the fraction at 0.99 or less, so it never reaches the next second.
  return s + std::floor(now.tv_nsec / 1e7) / 100.0;
}

CivilDate SystemClock::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace quendral
