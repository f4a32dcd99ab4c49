// The main procedure: start-up, the file-name form, the three phases and
// the farewell. It never returns; the program ends by the quit operation.
#pragma once

#include <string>

#include "run/options.h"
#include "run/run_context.h"

namespace quendral {

[[noreturn]] void QUENDRAL(RunContext& ctx);

// The report's path: QUENDRAL.TXT, or the file -o named, exactly as
// given; empty when the report goes to standard output.
std::string ReportPath(const RunOptions& options);

// The title banner shown on every screen of the run.
inline constexpr const char* kBanner = " BBS List File Compare Utility -- Tessarvonik Software ";

}  // namespace quendral
