/*
 * Checks that ParallelFor runs each part exactly once, also with no parts or with more threads
 * than parts, and that UsableCpus follows the CPU affinity mask.
 */
#include "tables/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <vector>

#include "support/cpu_limit.h"

namespace quendral {
namespace {

TEST(ParallelFor, RunsEachPartOnce) {
  for (size_t parts : {0, 1, 5, 100}) {
    for (size_t threads : {1, 3, 16}) {
      // Atomic, because parts may run at the same time.
      std::vector<std::atomic<int>> runs(parts);
      ParallelFor(parts, threads, [&](size_t i) { ++runs[i]; });
      for (size_t i = 0; i < parts; ++i)
        EXPECT_EQ(runs[i], 1) << "part " << i << " of " << parts << " on " << threads;
    }
  }
}

TEST(UsableCpus, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(UsableCpus(), static_cast<size_t>(CPU_COUNT(&saved)));
  test::CpuLimit one(1);
  EXPECT_EQ(UsableCpus(), 1u);
}

}  // namespace
}  // namespace quendral
