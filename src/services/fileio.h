// Whole-buffer reads and writes at a file offset, and a closer for a
// descriptor, for the services that keep their own files.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quendral {

// Reads exactly `size` bytes at `offset`; returns 0 or the error number
// (EIO when the file ends first).
int ReadAll(int fd, void* data, size_t size, off_t offset);
// Writes all `size` bytes at `offset`; returns 0 or the error number
// (ENOSPC when the system takes no more).
int WriteAll(int fd, const void* data, size_t size, off_t offset);
// Writes all `size` bytes at the current position.
int WriteAll(int fd, const void* data, size_t size);

// Closes the descriptor it holds on destruction, unless it was taken (-1).
struct FileCloser {
  explicit FileCloser(int descriptor) : fd(descriptor) {}
  ~FileCloser();
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  int fd;
};

}  // namespace quendral
