// The main procedure: start-up, the file-name form, the three phases and
// the farewell. It never returns; the program ends by the quit operation.
#pragma once

#include "run/run_context.h"

namespace quendral {

[[noreturn]] void QUENDRAL(RunContext& ctx);

// The title banner shown on every screen of the run.
inline constexpr const char* kBanner = " BBS List File Compare Utility -- Tessarvonik Software ";

}  // namespace quendral
