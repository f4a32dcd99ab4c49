#include "tables/keysort.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tables/parallel.h"

namespace quendral {

namespace {

constexpr size_t kParallelFrom = size_t{1} << 16;  // keys worth a thread of their own
constexpr size_t kDigits = size_t{1} << 16;        // the first two key bytes
constexpr size_t kInsertionUpTo = 24;              // keys a bucket sorts by insertion
constexpr size_t kAllEqualFrom = 1024;             // keys a bucket checks for one key
constexpr size_t kRankUpTo = 16;                   // keys a piece places by rank
constexpr size_t kPairFrom = 1024;                 // keys a bucket may pass on two bytes
constexpr size_t kPairDigitsUpTo = 4096;           // counters of a pass on two bytes

// Orders keys by their bytes, then record number. Keys longer than 12 bytes
// are told apart by the rest of their bytes, kept per record in `tails`.
struct KeyLess {
  KeyTails tails;
  bool operator()(const PackedKey& a, const PackedKey& b) const {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    if (tails.length > 0) {
      int c = std::memcmp(tails.bytes + (a.recno - 1) * tails.length,
                          tails.bytes + (b.recno - 1) * tails.length, tails.length);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  }
};

// Key byte `depth` (0 to 11) of a key.
unsigned ByteAt(const PackedKey& k, size_t depth) {
  return depth < 8 ? (k.hi >> (56 - 8 * depth)) & 0xFF : (k.lo >> (24 - 8 * (depth - 8))) & 0xFF;
}

unsigned LeadingDigit(const PackedKey& k) { return static_cast<unsigned>(k.hi >> 48); }

struct Part {
  PackedKey* first;
  size_t size;
};

// Splits [first, first + size) in place by the key byte at `depth`, and the
// pieces again by the next byte (up to byte `depths` - 1), until they are
// small enough to be sorted one per thread. The pieces come out in key order.
void Partition(PackedKey* first, size_t size, size_t depth, size_t depths, size_t limit,
               std::vector<Part>& parts) {
  if (size <= limit || depth == depths) {
    parts.push_back({first, size});
    return;
  }
  size_t count[256] = {};
  for (size_t i = 0; i < size; ++i) ++count[ByteAt(first[i], depth)];
  size_t start[256], next[256], sum = 0;
  for (unsigned b = 0; b < 256; ++b) {
    start[b] = next[b] = sum;
    sum += count[b];
  }
  for (unsigned b = 0; b < 256; ++b) {
    const size_t end = start[b] + count[b];
    while (next[b] < end) {
      PackedKey k = first[next[b]];
      for (unsigned to = ByteAt(k, depth); to != b; to = ByteAt(k, depth))
        std::swap(k, first[next[to]++]);
      first[next[b]++] = k;
    }
  }
  for (unsigned b = 0; b < 256; ++b)
    if (count[b] > 0) Partition(first + start[b], count[b], depth + 1, depths, limit, parts);
}

// True when all keys have the same 12 bytes (a list's continuation lines
// make large buckets of such keys).
bool AllEqual(const PackedKey* first, size_t size) {
  for (size_t i = 1; i < size; ++i)
    if (first[i].hi != first[0].hi || first[i].lo != first[0].lo) return false;
  return true;
}

void InsertionSort(PackedKey* first, size_t size, const KeyLess& less) {
  for (size_t i = 1; i < size; ++i) {
    const PackedKey k = first[i];
    size_t j = i;
    for (; j > 0 && less(k, first[j - 1]); --j) first[j] = first[j - 1];
    first[j] = k;
  }
}

// Places the `size` keys at `from`, which share their first 4 bytes and are
// in record order where equal, in order at `to` (elsewhere): each at its
// rank, the number of keys that go before it, counted without a branch per
// comparison. For a few keys of no tails: an insertion sort mispredicts
// where each key stops.
void PlaceByRank(const PackedKey* from, size_t size, PackedKey* to) {
  uint64_t rest[kRankUpTo];  // bytes 4 to 11
  for (size_t i = 0; i < size; ++i) rest[i] = from[i].hi << 32 | from[i].lo;
  for (size_t i = 0; i < size; ++i) {
    size_t rank = 0;
    for (size_t j = 0; j < i; ++j) rank += rest[j] <= rest[i];
    for (size_t j = i + 1; j < size; ++j) rank += rest[j] < rest[i];
    to[rank] = from[i];
  }
}

void SortBucket(PackedKey* first, size_t size, size_t depth, PackedKey* scratch,
                const KeyLess& less);

// Moves the pieces of `pieces`, `sizes` (one per digit, in order) keys each,
// back to `first`, each sorted from key byte `depth` (4 or more) on.
void SortPieces(PackedKey* first, const PackedKey* pieces, const uint32_t* sizes, size_t digits,
                size_t depth, PackedKey* scratch, const KeyLess& less) {
  size_t at = 0;
  for (size_t d = 0; d < digits; ++d) {
    const size_t size = sizes[d];
    if (size == 0) continue;
    if (size <= kRankUpTo && less.tails.length == 0) {
      PlaceByRank(pieces + at, size, first + at);
    } else {
      std::memcpy(static_cast<void*>(first + at), pieces + at, size * sizeof(PackedKey));
      SortBucket(first + at, size, depth, scratch + at, less);
    }
    at += size;
  }
}

// The counting pass of SortBucket on key bytes `depth` and `depth` + 1 at
// once: byte values from `low` and `low2` on, `width2` values of the second,
// `digits` pairs in all.
void SortByPair(PackedKey* first, size_t size, size_t depth, unsigned low, unsigned low2,
                size_t width2, size_t digits, PackedKey* scratch, const KeyLess& less) {
  auto digit = [&](const PackedKey& k) {
    return (ByteAt(k, depth) - low) * width2 + (ByteAt(k, depth + 1) - low2);
  };
  uint32_t sizes[kPairDigitsUpTo] = {};
  for (size_t i = 0; i < size; ++i) ++sizes[digit(first[i])];
  uint32_t next[kPairDigitsUpTo];
  uint32_t sum = 0;
  for (size_t d = 0; d < digits; ++d) {
    next[d] = sum;
    sum += sizes[d];
  }
  for (size_t i = 0; i < size; ++i) scratch[next[digit(first[i])]++] = first[i];
  SortPieces(first, scratch, sizes, digits, depth + 2, scratch, less);
}

// Sorts keys that share their first `depth` (2 or more) bytes and are in
// record order where their keys are equal: a stable counting pass through
// `scratch` (room for `size` keys) on the next byte, or on the next two at
// once where the values they take are few beside the keys; then each piece
// the same.
void SortBucket(PackedKey* first, size_t size, size_t depth, PackedKey* scratch,
                const KeyLess& less) {
  if (size > kAllEqualFrom && AllEqual(first, size)) depth = kPackedBytes;
  for (;;) {
    if (size <= kInsertionUpTo) return InsertionSort(first, size, less);
    if (depth == kPackedBytes) {
      // Equal in all 12 bytes: record order stands, unless tails differ.
      if (less.tails.length > 0) std::sort(first, first + size, less);
      return;
    }
    // The bytes seen lie in [low, high]: names use a few dozen of the 256.
    const bool pair = size >= kPairFrom && depth + 1 < kPackedBytes;
    uint32_t count[256] = {};
    unsigned low = 255, high = 0, low2 = 255, high2 = 0;
    for (size_t i = 0; i < size; ++i) {
      const unsigned b = ByteAt(first[i], depth);
      ++count[b];
      low = std::min(low, b);
      high = std::max(high, b);
      if (pair) {
        const unsigned b2 = ByteAt(first[i], depth + 1);
        low2 = std::min(low2, b2);
        high2 = std::max(high2, b2);
      }
    }
    if (low == high) {
      ++depth;  // one byte for all: nothing to move
      continue;
    }
    if (pair && low2 < high2) {
      const size_t width2 = high2 - low2 + 1;
      const size_t digits = (high - low + 1) * width2;
      if (digits <= std::min(kPairDigitsUpTo, size))
        return SortByPair(first, size, depth, low, low2, width2, digits, scratch, less);
    }
    uint32_t next[256];
    uint32_t sum = 0;
    for (unsigned b = low; b <= high; ++b) {
      next[b] = sum;
      sum += count[b];
    }
    for (size_t i = 0; i < size; ++i) scratch[next[ByteAt(first[i], depth)]++] = first[i];
    std::memcpy(static_cast<void*>(first), scratch, size * sizeof(PackedKey));
    size_t at = 0;
    for (unsigned b = low; b <= high; ++b) {
      if (count[b] > 1) SortBucket(first + at, count[b], depth + 1, scratch, less);
      at += count[b];
    }
    return;
  }
}

// Sorts the buckets, each in place, on up to `threads` threads, largest
// first, the buckets dealt out in turn. Each thread has one scratch array,
// as large as its largest bucket, allocated before the threads start.
void SortBuckets(std::vector<Part>& buckets, const KeyLess& less, size_t threads,
                 const SortedPart& sorted, SortProgress* progress) {
  std::sort(buckets.begin(), buckets.end(),
            [](const Part& a, const Part& b) { return a.size > b.size; });
  const size_t workers = std::clamp<size_t>(threads, 1, std::max<size_t>(buckets.size(), 1));
  std::vector<std::unique_ptr<PackedKey[]>> scratch(workers);
  for (size_t w = 0; w < workers && w < buckets.size(); ++w)
    if (buckets[w].size > kInsertionUpTo)
      scratch[w] = std::make_unique_for_overwrite<PackedKey[]>(buckets[w].size);
  ParallelFor(workers, workers, [&](size_t w) {
    for (size_t i = w; i < buckets.size(); i += workers) {
      const Part& bucket = buckets[i];
      SortBucket(bucket.first, bucket.size, 2, scratch[w].get(), less);
      if (sorted) sorted(bucket.first, bucket.size);
      if (progress) progress->Add(bucket.size);
    }
  });
}

}  // namespace

// One stable pass spreads the keys over buckets by their first two bytes
// (each thread counting and moving a slice of its own), then the buckets,
// most of them small enough for the cache, are sorted apart.
void SortKeys(const PackedKey* from, size_t size, PackedKey* to, KeyTails tails, size_t threads,
              const SortedPart& sorted, SortProgress* progress) {
  threads = std::max<size_t>(threads, 1);
  const size_t slices = std::clamp<size_t>(size / kParallelFrom, 1, threads);
  auto slice_range = [&](size_t s) {
    return std::pair(size * s / slices, size * (s + 1) / slices);
  };
  // Each slice in pieces of kParallelFrom keys, the progress told after each.
  auto in_pieces = [&](size_t s, auto&& each) {
    const auto [first, last] = slice_range(s);
    for (size_t piece = first; piece < last; piece += kParallelFrom) {
      const size_t end = std::min(last, piece + kParallelFrom);
      each(piece, end);
      if (progress) progress->Add(end - piece);
    }
  };
  std::vector<std::vector<uint32_t>> counts(slices, std::vector<uint32_t>(kDigits));
  ParallelFor(slices, threads, [&](size_t s) {
    std::vector<uint32_t>& count = counts[s];
    in_pieces(s, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) ++count[LeadingDigit(from[i])];
    });
  });
  std::vector<Part> buckets;
  size_t sum = 0;
  for (size_t d = 0; d < kDigits; ++d) {
    const size_t start = sum;
    for (std::vector<uint32_t>& count : counts) {
      const size_t n = count[d];
      count[d] = static_cast<uint32_t>(sum);
      sum += n;
    }
    if (sum > start) buckets.push_back({to + start, sum - start});
  }
  ParallelFor(slices, threads, [&](size_t s) {
    std::vector<uint32_t>& next = counts[s];
    in_pieces(s, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) to[next[LeadingDigit(from[i])]++] = from[i];
    });
  });
  SortBuckets(buckets, KeyLess{tails}, threads, sorted, progress);
}

void SortKeysInPlace(PackedKey* keys, size_t size, size_t key_length, KeyTails tails,
                     size_t threads) {
  const KeyLess less{tails};
  threads = std::max<size_t>(threads, 1);
  if (size < kParallelFrom || threads == 1) {
    std::sort(keys, keys + size, less);
    return;
  }
  std::vector<Part> parts;
  Partition(keys, size, 0, std::min(key_length, kPackedBytes), size / (threads * 4), parts);
  std::sort(parts.begin(), parts.end(),
            [](const Part& a, const Part& b) { return a.size > b.size; });
  ParallelFor(parts.size(), threads,
              [&](size_t i) { std::sort(parts[i].first, parts[i].first + parts[i].size, less); });
}

GatheredKeys::GatheredKeys(size_t key_length)
    : key_length_(key_length),
      tail_length_(key_length > kPackedBytes ? key_length - kPackedBytes : 0) {}

GatheredKeys::GatheredKeys(GatheredKeys&& other) noexcept
    : key_length_(other.key_length_),
      tail_length_(other.tail_length_),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      given_up_(std::exchange(other.given_up_, true)),
      keys_(std::move(other.keys_)),
      tails_(std::move(other.tails_)) {}

bool GatheredKeys::Grow() {
  constexpr size_t kFirstKeys = size_t{1} << 17;  // 2 MiB
  const size_t capacity = std::max(kFirstKeys, capacity_ * 2);
  if (!given_up_ && keys_.Grow(capacity * sizeof(PackedKey))) {
    capacity_ = capacity;
    return true;
  }
  GiveUp();
  return false;
}

bool GatheredKeys::AddTail(const char* tail) {
  try {
    tails_.insert(tails_.end(), tail, tail + tail_length_);
    return true;
  } catch (const std::bad_alloc&) {
    GiveUp();
    return false;
  }
}

void GatheredKeys::GiveUp() {
  given_up_ = true;
  keys_ = BigBuffer();
  std::vector<unsigned char>().swap(tails_);
  size_ = capacity_ = 0;
}

BigBuffer GatheredKeys::TakeMemory() {
  BigBuffer memory = std::move(keys_);
  GiveUp();
  return memory;
}

}  // namespace quendral
