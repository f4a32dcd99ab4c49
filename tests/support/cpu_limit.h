// Limits the calling thread, and the threads it starts, to the first
// `cpus` of the CPUs it may run on while the object lives, so that a test
// takes the path the program takes on a machine of that size.
#pragma once

#include <sched.h>

#include <cstddef>

namespace quendral::test {

class CpuLimit {
 public:
  explicit CpuLimit(size_t cpus) {
    restore_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    if (!restore_) return;
    cpu_set_t limited;
    CPU_ZERO(&limited);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && static_cast<size_t>(kept) < cpus; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &limited);
        ++kept;
      }
    ::sched_setaffinity(0, sizeof limited, &limited);
  }
  ~CpuLimit() {
    if (restore_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  CpuLimit(const CpuLimit&) = delete;
  CpuLimit& operator=(const CpuLimit&) = delete;

 private:
  cpu_set_t saved_{};
  bool restore_ = false;
};

}  // namespace quendral::test
