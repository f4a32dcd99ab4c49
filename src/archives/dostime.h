// MS-DOS dates and times as the period's headers store them, and the other
// stamps they carry, turned into a Member's calendar fields.
#pragma once

#include <cstdint>

#include "archives/member.h"

namespace quendral::archives {

// date: yyyyyyym mmmddddd from 1980; time: hhhhhmmm mmmsssss (seconds/2).
// A date of 0 leaves the member undated.
void SetDosStamp(Member& member, std::uint16_t date, std::uint16_t time);

// days: 1 is 1978-01-01 (the CP/M count); 0 leaves the member undated.
void SetCpmDay(Member& member, unsigned days);

// seconds since 1970-01-01 UTC.
void SetUnixTime(Member& member, std::int64_t seconds);

}  // namespace quendral::archives
