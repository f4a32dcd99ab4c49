// Timed keyboard input and 12-hour clock text.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/toolkit_context.h"

namespace quendral {

// Collects keys without echo until Enter, Esc or `TIMEOUT` minutes (fractions
// allowed) have passed, counted on the clock of seconds since midnight and
// across midnight. Keys typed before the call are dropped. In the last
// minute before the time-out every idle second (no key, or a key with a
// negative code such as F2) sounds a 2000 Hz tone of one clock tick.
// Returns the collected characters (the low byte of each key code) without
// the Enter, or CHR(27) alone on Esc and on time-out alike.
std::string SCAN_IN(ToolkitContext& ctx, double TIMEOUT);

// "hh:mm:ss" on the 24-hour clock followed by " am" or " pm"; hours 13 to 23
// become 1 to 11, right-aligned in two characters. "13:45:00" -> " 1:45:00 pm".
std::string AMPM(std::string_view CL_TIME);

// "hh:mm:ss" on the 24-hour clock as "hh:mm am" / "hh:mm pm", 8 characters.
// "00:05:00" -> "00:05 am", "13:45:00" -> " 1:45 pm".
std::string CURTIME(std::string_view PTIME);

}  // namespace quendral
