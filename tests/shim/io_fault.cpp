// A library for LD_PRELOAD that makes chosen system calls fail, for the
// end-to-end tests of what a run leaves after an I/O error at a given
// point. The faults come from the environment:
//
//   QUENDRAL_IO_FAULT="CALL PATTERN ERRNO [FROM]; ..."
//
// CALL is read, pread, write, pwrite, ftruncate, close, sync_file_range,
// rename, linkat, unlink or tmpfile (an open with O_TMPFILE). PATTERN is
// matched (fnmatch) against the last component of the file's name: the
// descriptor's file for the calls that take one (an unnamed file's name is
// "#<number>"), the target for rename and linkat, the folder for tmpfile.
// ERRNO is the number the call fails with. FROM (1 when left out) is the
// first matching call that fails; every later matching call fails too.
// The call does nothing when it fails.
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Fault {
  char call[32] = {};
  char pattern[256] = {};
  int error = 0;
  long from = 1;
  std::atomic<long> seen{0};
};

constexpr int kMostFaults = 8;

// Read once, before the program's main, while it has a single thread.
struct Faults {
  Fault list[kMostFaults];
  int count = 0;
  Faults() {
    const char* text = std::getenv("QUENDRAL_IO_FAULT");
    std::string_view rest = text ? text : "";
    while (!rest.empty() && count < kMostFaults) {
      const size_t end = rest.find(';');
      const std::string rule(rest.substr(0, end));
      rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
      Fault& fault = list[count];
      if (std::sscanf(rule.c_str(), " %31s %255s %d %ld", fault.call, fault.pattern, &fault.error,
                      &fault.from) >= 3)
        ++count;
    }
  }
};

Faults& AllFaults() {
  static Faults faults;
  return faults;
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name of the file open on `fd`, without the mark of a removed one.
std::string FileOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return {};
  std::string name(target, static_cast<size_t>(n));
  const std::string_view removed = " (deleted)";
  if (name.size() > removed.size() && name.ends_with(removed))
    name.resize(name.size() - removed.size());
  return name;
}

// True (errno set) when this call of `call` on the file `path` is to fail.
bool Fails(const char* call, const std::string& path) {
  const int saved = errno;
  const std::string name(LastComponent(path));
  Faults& faults = AllFaults();
  for (int i = 0; i < faults.count; ++i) {
    Fault& fault = faults.list[i];
    if (std::strcmp(fault.call, call) != 0 || ::fnmatch(fault.pattern, name.c_str(), 0) != 0)
      continue;
    if (fault.seen.fetch_add(1) + 1 < fault.from) continue;
    errno = fault.error;
    return true;
  }
  errno = saved;
  return false;
}

bool FailsOn(const char* call, int fd) { return AllFaults().count > 0 && Fails(call, FileOf(fd)); }

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  return FailsOn("read", fd) ? -1 : next(fd, data, size);
}

ssize_t pread(int fd, void* data, size_t size, off_t at) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return FailsOn("pread", fd) ? -1 : next(fd, data, size, at);
}
ssize_t pread64(int fd, void* data, size_t size, off_t at) { return pread(fd, data, size, at); }

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return FailsOn("write", fd) ? -1 : next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return FailsOn("pwrite", fd) ? -1 : next(fd, data, size, at);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  return pwrite(fd, data, size, at);
}

int ftruncate(int fd, off_t size) {
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  return FailsOn("ftruncate", fd) ? -1 : next(fd, size);
}
int ftruncate64(int fd, off_t size) { return ftruncate(fd, size); }

// A close that fails has still let go of the descriptor, as on Linux.
int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  const bool fails = FailsOn("close", fd);
  const int saved = errno;
  const int result = next(fd);
  if (!fails) return result;
  errno = saved;
  return -1;
}

int sync_file_range(int fd, off_t from, off_t size, unsigned int flags) {
  static const auto next = Next<int (*)(int, off_t, off_t, unsigned int)>("sync_file_range");
  return FailsOn("sync_file_range", fd) ? -1 : next(fd, from, size, flags);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return Fails("rename", to) ? -1 : next(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return Fails("linkat", to) ? -1 : next(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static const auto next = Next<int (*)(const char*)>("unlink");
  return Fails("unlink", path) ? -1 : next(path);
}

int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && Fails("tmpfile", path)) return -1;
  return next(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return open(path, flags, mode);
}

}  // extern "C"
