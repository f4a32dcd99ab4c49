#include "tables/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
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

// A failure on one thread stops the others from beginning parts, and the
// exception that comes out is the first one thrown. The parts after the
// failure take a millisecond each, so that the third thread, if it went
// on taking parts, would begin hundreds of them; one that stops begins at
// most the one it had taken. The second failure waits long after the first, so
// that the first has been kept well before it.
TEST(ParallelFor, AfterAFailureNoPartBeginsAndTheFirstFailureComesOut) {
  constexpr size_t kParts = 1000;
  std::atomic<bool> second_begun{false}, failed{false};
  std::atomic<size_t> begun_after{0};
  try {
    ParallelFor(kParts, 3, [&](size_t i) {
      if (i == 0) {  // fails once the other thread has begun part 1
        while (!second_begun) std::this_thread::yield();
        failed = true;
        throw std::runtime_error("first");
      }
      if (i == 1) second_begun = true;
      while (!failed) std::this_thread::yield();
      if (i == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        throw std::runtime_error("second");
      }
      ++begun_after;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "first");
  }
  EXPECT_LT(begun_after, kParts / 2) << "parts went on being begun after a failure";
}

// Where the system refuses every thread, the caller runs all the parts,
// and a background task, itself. Only root can make a process that may
// start no thread: a user of its own with a limit of one process.
TEST(ParallelFor, WithoutThreadsTheCallerRunsEveryPart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to limit a user's processes";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit one{1, 1};
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::setrlimit(RLIMIT_NPROC, &one) != 0)
      ::_exit(2);
    try {
      std::thread refused([] {});
      refused.join();
      ::_exit(3);  // the limit did not hold: nothing shown
    } catch (const std::system_error&) {
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> on_caller{0};
    ParallelFor(10, 4, [&](size_t) { on_caller += std::this_thread::get_id() == caller; });
    const bool background_ran = StartInBackground([] { return 7; }).get() == 7;
    ::_exit(on_caller == 10 && background_ran ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "threads are not limited here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a part ran elsewhere or the task did not; 2: setup";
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
