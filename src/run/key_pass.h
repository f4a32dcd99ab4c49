// The second phase of a comparison run: a key pass per list.
#pragma once

#include "run/run_context.h"
#include "tables/comparison.h"

namespace quendral {

// The key passes, one per list with its progress bar: each sorts its
// list's keys for the index.
void ExtractKeys(RunContext& ctx, Comparison& lists);

}  // namespace quendral
