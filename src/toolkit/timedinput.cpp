#include "toolkit/timedinput.h"

#include <algorithm>

#include "services/keys.h"
#include "textutil/strfuncs.h"

namespace quendral {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kWarningSeconds = 60;
constexpr double kBeepHertz = 2000;
constexpr double kBeepTicks = 1;

// The clock starts again at 0 at midnight: a reading below the start means
// midnight has passed since.
double SecondsSince(double start, double now) {
  return now < start ? now - start + kSecondsPerDay : now - start;
}

// The number formed by the text's leading digits; 0 when it has none.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
  }
  return value;
}

}  // namespace

std::string SCAN_IN(ToolkitContext& ctx, double TIMEOUT) {
  const double START = ctx.clock.Seconds();
  const double allowed = TIMEOUT * 60;
  std::string IN_STR;
  ctx.keyboard.KEYBOARD("");
  for (;;) {
    const int IN_CH = ctx.keyboard.INKEY(1);
    const double passed = SecondsSince(START, ctx.clock.Seconds());
    // The deadline comes first: a key read after it, Enter included, is lost.
    if (passed > allowed || IN_CH == keys::kEsc) return CHR(keys::kEsc);
    if (IN_CH == keys::kEnter) return IN_STR;
    if (IN_CH > 0) {
      IN_STR += CHR(IN_CH);
    } else if (passed > allowed - kWarningSeconds) {
      ctx.speaker.TONE(kBeepHertz, kBeepTicks);
    }
  }
}

std::string AMPM(std::string_view CL_TIME) {
  const int hour = LeadingNumber(CL_TIME);
  if (hour < 12) return std::string(CL_TIME) + " am";
  if (hour == 12) return std::string(CL_TIME) + " pm";
  return STR(hour - 12, 2) + std::string(CL_TIME.substr(std::min<size_t>(2, CL_TIME.size()))) +
         " pm";
}

std::string CURTIME(std::string_view PTIME) {
  const std::string twelve_hour = AMPM(PTIME);
  return LEFT(twelve_hour, 5) + " " + RIGHT(twelve_hour, 2);
}

}  // namespace quendral
