// The sort behind a key index: every record's key packed with its record
// number, ordered by the key's bytes compared as unsigned values, equal
// keys by record number. The result is the same on any number of threads.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tables/bigbuffer.h"

namespace quendral {

constexpr size_t kPackedBytes = 12;  // key bytes a PackedKey holds itself

// The first 12 key bytes (zero bytes after a shorter key) as two big-endian
// numbers, so that comparing the numbers compares the bytes as unsigned
// values; 16 bytes a key.
struct PackedKey {
  uint64_t hi;
  uint32_t lo;
  uint32_t recno;
};

inline PackedKey Pack(const char* key, size_t length, uint32_t recno) {
  // A key of 12 bytes or more is read as it stands, in two loads of fixed
  // size: copied through a padded buffer first, each key's loads would wait
  // on the stores of that copy. Only a shorter key is padded.
  if (length < kPackedBytes) {
    char padded[kPackedBytes] = {};
    std::memcpy(padded, key, length);
    return Pack(padded, kPackedBytes, recno);
  }
  uint64_t hi;
  uint32_t lo;
  std::memcpy(&hi, key, sizeof hi);
  std::memcpy(&lo, key + sizeof hi, sizeof lo);
  if constexpr (std::endian::native == std::endian::little) {
    hi = __builtin_bswap64(hi);
    lo = __builtin_bswap32(lo);
  }
  return {hi, lo, recno};
}
// The packed bytes of `key`, 12 of them, into `to`.
inline void Unpack(const PackedKey& key, unsigned char* to) {
  uint64_t hi = key.hi;
  uint32_t lo = key.lo;
  if constexpr (std::endian::native == std::endian::little) {
    hi = __builtin_bswap64(hi);
    lo = __builtin_bswap32(lo);
  }
  std::memcpy(to, &hi, sizeof hi);
  std::memcpy(to + sizeof hi, &lo, sizeof lo);
}

// The bytes of keys longer than 12 that a PackedKey does not hold: `length`
// bytes per record, record 1's first.
struct KeyTails {
  const unsigned char* bytes = nullptr;
  size_t length = 0;
};

// Called with each part of `to` once it holds its final keys; the parts
// cover `to`, one call each, on any of the sorting threads.
using SortedPart = std::function<void(PackedKey* first, size_t count)>;

// The work a sort has done so far, for a progress display on another
// thread: each key counts kStepsPerKey steps, one as it is counted, one as
// it is spread over the buckets and one once its bucket is sorted.
class SortProgress {
 public:
  static constexpr size_t kStepsPerKey = 3;
  void Add(size_t steps) { steps_.fetch_add(steps, std::memory_order_relaxed); }
  size_t steps() const { return steps_.load(std::memory_order_relaxed); }

 private:
  std::atomic<size_t> steps_{0};
};

// Sorts the `size` keys at `from` (records 1, 2, ... in order) into `to`,
// which has room for all of them. std::bad_alloc, from the calling thread,
// when there is no memory for the work arrays. `progress`, when given,
// counts the steps done as they are done.
void SortKeys(const PackedKey* from, size_t size, PackedKey* to, KeyTails tails, size_t threads,
              const SortedPart& sorted = {}, SortProgress* progress = nullptr);
// The same in place, with no second array: for when there is no memory
// for one. Slower.
void SortKeysInPlace(PackedKey* keys, size_t size, size_t key_length, KeyTails tails,
                     size_t threads);

// The keys of a table's records, gathered as the records are made, one
// after the other, so that an index on them needs no read of the table.
// They are held in one array that grows as it fills. When memory for more
// runs out, the keys are given up: complete() is then false for good.
class GatheredKeys {
 public:
  explicit GatheredKeys(size_t key_length);
  // The keys move; what they leave holds none and takes no more.
  GatheredKeys(GatheredKeys&& other) noexcept;
  GatheredKeys& operator=(GatheredKeys&&) = delete;

  // The key of the next record: key_length() bytes at `key`.
  void Add(const char* key) {
    if (size_ == capacity_ && !Grow()) return;
    if (tail_length_ > 0 && !AddTail(key + kPackedBytes)) return;
    keys_.As<PackedKey>()[size_] = Pack(key, key_length_, static_cast<uint32_t>(size_ + 1));
    ++size_;
  }

  // Every key added is held.
  bool complete() const { return !given_up_; }
  size_t size() const { return size_; }
  size_t key_length() const { return key_length_; }
  // The keys, size() of them, record 1's first.
  const PackedKey* keys() const { return keys_.As<PackedKey>(); }
  KeyTails Tails() const { return {tails_.data(), tail_length_}; }
  // The array the keys were held in, for other use; the keys are gone.
  BigBuffer TakeMemory();

 private:
  bool Grow();
  bool AddTail(const char* tail);
  // Frees what is held; Add adds nothing more.
  void GiveUp();

  size_t key_length_;
  size_t tail_length_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool given_up_ = false;
  BigBuffer keys_;
  std::vector<unsigned char> tails_;
};

}  // namespace quendral
