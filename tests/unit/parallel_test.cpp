#include "tables/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <vector>

namespace quendral {
namespace {

TEST(ParallelFor, RunsEachPartOnce) {
  for (size_t parts : {0, 1, 5, 100}) {
    for (size_t threads : {1, 3, 16}) {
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
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCpus(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace quendral
