// Whole-buffer reads and writes at a file offset, and a closer for a
// descriptor, for the services that keep their own files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace quendral {

// Reads exactly `size` bytes at `offset`; returns 0 or the error number
// (EIO when the file ends first).
int ReadAll(int fd, void* data, size_t size, off_t offset);
// Writes all `size` bytes at `offset`; returns 0 or the error number
// (ENOSPC when the system takes no more).
int WriteAll(int fd, const void* data, size_t size, off_t offset);
// Writes all `size` bytes at the current position.
int WriteAll(int fd, const void* data, size_t size);

// Little-endian integers inside the files' headers and entries.
inline void PutU16(unsigned char* at, size_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutU32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline size_t GetU16(const unsigned char* at) { return at[0] | size_t{at[1]} << 8; }
inline uint32_t GetU32(const unsigned char* at) {
  return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Closes the descriptor it holds on destruction, unless it was taken (-1).
struct FileCloser {
  explicit FileCloser(int descriptor) : fd(descriptor) {}
  ~FileCloser();
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  int fd;
};

}  // namespace quendral
