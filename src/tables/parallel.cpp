#include "tables/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quendral {

size_t UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp<size_t>(static_cast<size_t>(CPU_COUNT(&set)), 1, 64);
}

namespace {

// The first exception thrown by any part, kept until every thread has
// joined. An exception let out of a helper thread would end the process.
class FirstFailure {
 public:
  void Keep(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!first_) first_ = std::move(failure);
  }
  void RethrowIfAny() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr first_;
};

}  // namespace

void ParallelFor(size_t parts, size_t threads, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  FirstFailure failure;
  auto run = [&]() noexcept {
    try {
      for (size_t i; (i = next++) < parts;) work(i);
    } catch (...) {
      next = parts;  // the parts not yet begun are not begun at all
      failure.Keep(std::current_exception());
    }
  };
  const size_t helpers = std::min(threads, parts) - (parts > 0 && threads > 0 ? 1 : 0);
  {
    std::vector<std::jthread> started;
    started.reserve(helpers);
    try {
      for (size_t t = 0; t < helpers; ++t) started.emplace_back(run);
    } catch (const std::system_error&) {
    }
    run();
  }
  failure.RethrowIfAny();
}

}  // namespace quendral
