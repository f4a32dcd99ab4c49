#include "tables/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/cpu_limit.h"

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

// A part that fails on a helper thread: the exception must come out of
// ParallelFor on the caller's thread, after every part that had begun has
// ended, and not end the process.
TEST(ParallelFor, RethrowsAHelperThreadsExceptionAfterTheJoin) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  bool caller_began = false, helper_failed = false;
  std::atomic<int> running{0};
  bool caller_part_ended = false;
  // Each side waits for the other, so that the caller runs one part and a
  // helper the other whatever the order they start in, and the helper
  // fails while the caller's part is still running.
  auto wait_for = [&](bool& flag, const char* what) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return flag; }))
      ADD_FAILURE() << what;
  };
  auto set = [&](bool& flag) {
    {
      std::lock_guard lock(mutex);
      flag = true;
    }
    changed.notify_all();
  };
  try {
    ParallelFor(2, 2, [&](size_t) {
      ++running;
      if (std::this_thread::get_id() != caller) {
        wait_for(caller_began, "the caller ran no part");
        --running;
        set(helper_failed);
        throw std::bad_alloc();
      }
      set(caller_began);
      wait_for(helper_failed, "no helper thread ran a part");
      caller_part_ended = true;
      --running;
    });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::bad_alloc&) {
    EXPECT_TRUE(caller_part_ended);
    EXPECT_EQ(running, 0);
  }
}

// Every part fails: one exception comes out, of the type thrown; on the
// caller alone the parts after the failing one are not begun.
TEST(ParallelFor, RethrowsOneOfManyFailuresAndSkipsTheRest) {
  struct Case {
    const char* name;
    size_t threads;
    size_t failing_from;
    int begun;  // -1: any number
  };
  for (const Case& c : {Case{"caller alone", 1, 3, 4}, Case{"every part on 4 threads", 4, 0, -1}}) {
    std::atomic<int> begun{0};
    try {
      ParallelFor(1000, c.threads, [&](size_t i) {
        ++begun;
        if (i >= c.failing_from) throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << c.name << ": nothing was thrown";
    } catch (const std::runtime_error&) {
      if (c.begun >= 0) {
        EXPECT_EQ(begun, c.begun) << c.name;
      }
    }
  }
}

TEST(StartInBackground, GivesTheResultOrWhatTheTaskThrew) {
  std::vector<int> owned{1, 2, 3};  // a task that owns what it works on, and is moved only
  std::future<size_t> size = StartInBackground(
      [v = std::move(owned), moved = std::make_unique<int>(4)] { return v.size() + *moved; });
  EXPECT_EQ(size.get(), 7u);

  std::atomic<bool> ran{false};
  std::future<void> done = StartInBackground([&] { ran = true; });
  done.get();
  EXPECT_TRUE(ran);

  std::future<int> failed = StartInBackground([]() -> int { throw std::runtime_error("first"); });
  try {
    failed.get();
    ADD_FAILURE() << "nothing was rethrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "first");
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
