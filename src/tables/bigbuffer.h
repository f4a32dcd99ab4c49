// A large block of memory of its own, asked for in huge pages where the
// system allows: sorting millions of index entries in ordinary pages spends
// much of its time taking page faults. It starts as zero bytes and is used
// as an array of plain values through As<T>(). It can grow in place of a
// copy: the system moves its pages to a larger range.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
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
    // Huge pages need 2 MiB alignment: a large block is mapped with room to
    // spare and trimmed to an aligned start.
    size_t slack = bytes >= kHugePage ? kHugePage : 0;
    void* memory = Map(bytes + slack);
    if (memory == MAP_FAILED && slack > 0) memory = Map(bytes + (slack = 0));
    if (memory == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(memory);
    if (slack > 0) {
      char* aligned =
          start + (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
      if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
      const size_t whole_pages = (bytes + kPage - 1) / kPage * kPage;
      if (aligned < start + slack)
        ::munmap(aligned + whole_pages, static_cast<size_t>(start + slack - aligned));
      start = aligned;
    }
    ::madvise(start, bytes, MADV_HUGEPAGE);
    data_ = start;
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
    ::madvise(data_, bytes_, MADV_HUGEPAGE);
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

  static constexpr size_t kPage = 4096;
  static constexpr size_t kHugePage = size_t{2} << 20;

  void* data_ = nullptr;
  size_t bytes_ = 0;
};

}  // namespace quendral
