// Work split over threads: as many as the CPUs this process may run on.
#pragma once

#include <cstddef>
#include <functional>

namespace quendral {

// The CPUs the process may run on (its affinity mask), at least 1 and at
// most 64.
size_t UsableCpus();

// Runs work(0) .. work(parts - 1), each once, on up to `threads` threads,
// the calling thread among them; returns when all have run. The system may
// refuse threads (no memory for their stacks, a limit on processes): the
// parts are then run by those that did start, at the least by the caller.
// When a part throws, on whichever thread, the parts not yet begun are
// skipped, and once every thread has finished the first exception thrown
// is rethrown to the caller (later ones are dropped).
void ParallelFor(size_t parts, size_t threads, const std::function<void(size_t)>& work);

}  // namespace quendral
