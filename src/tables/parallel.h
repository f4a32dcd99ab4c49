// Work split over threads: as many as the CPUs this process may run on.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <type_traits>
#include <utility>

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

// Starts `task` on a thread of its own and gives the future of its result;
// when the system refuses the thread, runs it in the caller at once and
// gives its result as a ready future. Either way get() on the future gives
// the result or rethrows what the task threw; the future of a thread that
// started waits for it when it is destroyed.
template <typename Task>
std::future<std::invoke_result_t<Task>> StartInBackground(Task task) {
  using Result = std::invoke_result_t<Task>;
  // Shared, so that a refused thread leaves the task for the caller to run.
  auto shared = std::make_shared<Task>(std::move(task));
  try {
    return std::async(std::launch::async, [shared] { return (*shared)(); });
  } catch (const std::system_error&) {
  }
  std::promise<Result> done;
  try {
    if constexpr (std::is_void_v<Result>) {
      (*shared)();
      done.set_value();
    } else {
      done.set_value((*shared)());
    }
  } catch (...) {
    done.set_exception(std::current_exception());
  }
  return done.get_future();
}

}  // namespace quendral
