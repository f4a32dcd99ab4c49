/*
 * Fills a member's date and time from DOS, CP/M or Unix stamps. The last two share one conversion
 * from days since 1970. A zero DOS date or CP/M day leaves the member as it was, while Unix time 0
 * is a real date.
 */
#include "archives/dostime.h"

namespace quendral::archives {
namespace {

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void SetCivilDay(Member& member, std::int64_t days) {
  // Counts from 0000-03-01, so that a leap day falls at the end of its year. Day 0 gives era 4,
  // year 369 of it, day 306 and month index 10, which is 1970-01-01.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  member.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  member.month = static_cast<int>(month);
  member.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

}  // namespace

void SetDosStamp(Member& member, std::uint16_t date, std::uint16_t time) {
  if (date == 0) return;
  // 0x0021 is 1980-01-01: year bits 0, month 1, day 1.
  member.year = 1980 + (date >> 9);
  member.month = (date >> 5) & 0x0F;
  member.day = date & 0x1F;
  member.hour = time >> 11;
  member.minute = (time >> 5) & 0x3F;
}

void SetCpmDay(Member& member, unsigned days) {
  // The CP/M count's day 0, 1977-12-31, is day 2921 from 1970-01-01: eight
  // years with two leap days, less one.
  constexpr std::int64_t kDayZero = 8 * 365 + 2 - 1;
  if (days == 0) return;
  SetCivilDay(member, kDayZero + days);
}

void SetUnixTime(Member& member, std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a borrow: -1 becomes day -1 at 23:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  SetCivilDay(member, days);
  member.hour = static_cast<int>(rest / 3600);
  member.minute = static_cast<int>(rest / 60 % 60);
}

}  // namespace quendral::archives
