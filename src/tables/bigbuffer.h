// A large block of memory of its own, mapped straight from the system and
// given back to it whole. It starts as zero bytes and is used as an array
// of plain values through As<T>(). It can grow in place of a copy: the
// system moves its pages to a larger range.
//
// It asks for no huge pages. On a virtual machine that hands free memory
// back to its host, a huge page is taken from the large free blocks, just
// the ones handed back, and each is slow to be given again; ordinary pages
// come first from memory still at hand. With huge pages asked for, runs of
// the same job spread over twice their fastest time; without, they hold
// within a fifth (bench/README.md). Where the system puts huge pages
// everywhere on its own, its choice stands.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace quendral {

class BigBuffer {
 public:
  BigBuffer() = default;
  explicit BigBuffer(size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    void* memory = Map(bytes);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    data_ = memory;
  }
  ~BigBuffer() {
    if (data_) ::munmap(data_, bytes_);
  }
  BigBuffer(BigBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  BigBuffer& operator=(BigBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;

  template <class T>
  T* As() {
    static_assert(std::is_trivially_copyable_v<T>);
    return static_cast<T*>(data_);
  }
  template <class T>
  const T* As() const {
    static_assert(std::is_trivially_copyable_v<T>);
    return static_cast<const T*>(data_);
  }
  size_t bytes() const { return bytes_; }

  // Grows to `bytes` (more than now), keeping the contents; false, and
  // unchanged, when the system has no room for it.
  bool Grow(size_t bytes) {
    if (!data_) {
      void* memory = Map(bytes);
      if (memory == MAP_FAILED) return false;
      data_ = memory;
    } else {
      void* memory = Remap(data_, bytes_, bytes);
      if (memory == MAP_FAILED) return false;
      data_ = memory;
    }
    bytes_ = bytes;
    return true;
  }

 private:
  static void* Map(size_t bytes) {
    return ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }

#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer does not follow pages that mremap moves: what it
  // recorded of the range they left would be taken for accesses to a later
  // mapping there, and reported as races. Under it the block is copied.
  static void* Remap(void* old, size_t old_bytes, size_t bytes) {
    void* memory = Map(bytes);
    if (memory == MAP_FAILED) return memory;
    std::memcpy(memory, old, old_bytes);
    ::munmap(old, old_bytes);
    return memory;
  }
#else
  static void* Remap(void* old, size_t old_bytes, size_t bytes) {
    return ::mremap(old, old_bytes, bytes, MREMAP_MAYMOVE);
  }
#endif

  void* data_ = nullptr;
  size_t bytes_ = 0;
};

}  // namespace quendral
