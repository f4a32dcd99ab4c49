// The Yes/No question in a shadowed box centred across the screen.
#pragma once

#include <optional>
#include <string>

#include "toolkit/toolkit_context.h"

namespace quendral {

// Asks `STR_` on row `LINE_` (11 when not given) with the bar starting on
// "Yes" when `DEF` is true (the default). Returns true for "Yes", false for
// "No" and for Esc. The screen is as before the call afterwards. A console
// that shows lines is asked `STR_` and " (Y/N)" as a line instead, and the
// answer is a line that starts with Y or N (another asks again; Esc is No).
bool YES(ToolkitContext& ctx, std::string STR_, std::optional<double> LINE_ = std::nullopt,
         std::optional<bool> DEF = std::nullopt);

}  // namespace quendral
