// A calendar date, as the table headers store it.
#pragma once

namespace quendral {

struct CivilDate {
  int year, month, day;
};

}  // namespace quendral
