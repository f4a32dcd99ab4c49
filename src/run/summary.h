// The line a complete run ends with on a script's standard output.
#pragma once

#include <string>
#include <string_view>

#include "run/run_context.h"

namespace quendral {

// "14 of 1856 lines of your list reported in /home/me/QUENDRAL.TXT"; in the
// entries-only mode it counts entries. `folder` is the current folder, in
// which QUENDRAL.TXT or a relative -o file was written; with -o - the
// lines were "reported on standard output".
std::string SummaryLine(const RunContext& ctx, std::string_view folder);

// The current folder, or "." when it cannot be named.
std::string CurrentFolder();

}  // namespace quendral
