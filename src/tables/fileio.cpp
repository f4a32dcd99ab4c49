#include "tables/fileio.h"

#include <unistd.h>

#include <cerrno>

namespace quendral {

int ReadAll(int fd, void* data, size_t size, off_t offset) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::pread(fd, at, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, const void* data, size_t size, off_t offset) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, at, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

FileCloser::~FileCloser() {
  if (fd >= 0) ::close(fd);
}

}  // namespace quendral
