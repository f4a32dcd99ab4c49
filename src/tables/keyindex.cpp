#include "tables/keyindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "tables/fileio.h"
#include "tables/parallel.h"

namespace quendral {

namespace {

constexpr char kSignature[4] = {'Q', 'N', 'T', 'X'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 64;

// Offsets inside the 64-byte header.
constexpr size_t kSignatureAt = 0, kVersionAt = 4, kKeyLengthAt = 6, kEntryCountAt = 8;
constexpr size_t kExpressionAt = 12;
constexpr size_t kExpressionSize = kHeaderSize - kExpressionAt;

constexpr size_t kPackedBytes = 12;  // key bytes that a SortEntry holds itself
constexpr size_t kParallelFrom = size_t{1} << 16;
constexpr size_t kReadBlock = size_t{1} << 18;  // bytes of records read at a time

// The first 12 key bytes as two big-endian numbers, so that comparing the
// numbers compares the bytes as unsigned values; 16 bytes an entry.
struct SortEntry {
  uint64_t hi;
  uint32_t lo;
  uint32_t recno;
};

SortEntry Pack(const char* key, size_t length, uint32_t recno) {
  unsigned char bytes[kPackedBytes] = {};
  std::memcpy(bytes, key, std::min(length, kPackedBytes));
  uint64_t hi = 0;
  for (size_t i = 0; i < 8; ++i) hi = hi << 8 | bytes[i];
  uint32_t lo = 0;
  for (size_t i = 8; i < kPackedBytes; ++i) lo = lo << 8 | bytes[i];
  return {hi, lo, recno};
}

void Unpack(const SortEntry& e, unsigned char* to) {
  for (size_t i = 0; i < 8; ++i) to[i] = static_cast<unsigned char>(e.hi >> (56 - 8 * i));
  for (size_t i = 0; i < 4; ++i) to[8 + i] = static_cast<unsigned char>(e.lo >> (24 - 8 * i));
}

// Orders entries by key, then record number. Keys longer than 12 bytes are
// told apart by the rest of their bytes, kept per record in `tails`.
struct EntryLess {
  const unsigned char* tails;
  size_t tail_length;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    if (tail_length > 0) {
      int c = std::memcmp(tails + (a.recno - 1) * tail_length, tails + (b.recno - 1) * tail_length,
                          tail_length);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  }
};

// Key byte `depth` (0 to 11) of an entry.
unsigned ByteAt(const SortEntry& e, size_t depth) {
  return depth < 8 ? (e.hi >> (56 - 8 * depth)) & 0xFF : (e.lo >> (24 - 8 * (depth - 8))) & 0xFF;
}

struct Part {
  SortEntry* first;
  size_t size;
};

// Splits [first, first + size) in place by the key byte at `depth`, and the
// pieces again by the next byte (up to byte `depths` - 1), until they are
// small enough to be sorted one per thread. The pieces come out in key order.
void Partition(SortEntry* first, size_t size, size_t depth, size_t depths, size_t limit,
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
      SortEntry e = first[next[b]];
      for (unsigned to = ByteAt(e, depth); to != b; to = ByteAt(e, depth))
        std::swap(e, first[next[to]++]);
      first[next[b]++] = e;
    }
  }
  for (unsigned b = 0; b < 256; ++b)
    if (count[b] > 0) Partition(first + start[b], count[b], depth + 1, depths, limit, parts);
}

// Sorts in place, with no second array: the entries are split by their
// leading key bytes and the pieces sorted on `threads` threads, largest
// pieces first. Used when there is no memory for RadixSort's second array.
void SortInPlace(SortEntry* entries, size_t size, size_t key_length, const EntryLess& less,
                 size_t threads) {
  if (size < kParallelFrom || threads == 1) {
    std::sort(entries, entries + size, less);
    return;
  }
  std::vector<Part> parts;
  Partition(entries, size, 0, std::min(key_length, kPackedBytes), size / (threads * 4), parts);
  std::sort(parts.begin(), parts.end(),
            [](const Part& a, const Part& b) { return a.size > b.size; });
  ParallelFor(parts.size(), threads,
              [&](size_t i) { std::sort(parts[i].first, parts[i].first + parts[i].size, less); });
}

constexpr size_t kDigits = size_t{1} << 16;  // the first two key bytes

unsigned LeadingDigit(const SortEntry& e) { return static_cast<unsigned>(e.hi >> 48); }

// Sorts `from` into `to`: one stable pass spreads the entries over buckets
// by their first two key bytes (each thread counting and moving a slice of
// its own), then the buckets, most of them small enough for the cache, are
// sorted apart, largest first. Entries are compared on the whole key and
// the record number, so the result is the same for any number of threads.
void RadixSort(const SortEntry* from, SortEntry* to, size_t size, const EntryLess& less,
               size_t threads) {
  const size_t slices = std::clamp<size_t>(size / kParallelFrom, 1, threads);
  const size_t per_slice = (size + slices - 1) / slices;
  std::vector<std::vector<size_t>> counts(slices, std::vector<size_t>(kDigits));
  auto slice_range = [&](size_t s) {
    const size_t first = std::min(size, s * per_slice);
    return std::pair(first, std::min(size, first + per_slice));
  };
  ParallelFor(slices, threads, [&](size_t s) {
    const auto [first, last] = slice_range(s);
    std::vector<size_t>& count = counts[s];
    for (size_t i = first; i < last; ++i) ++count[LeadingDigit(from[i])];
  });
  std::vector<Part> buckets;
  size_t sum = 0;
  for (size_t d = 0; d < kDigits; ++d) {
    const size_t start = sum;
    for (std::vector<size_t>& count : counts) {
      const size_t n = count[d];
      count[d] = sum;
      sum += n;
    }
    if (sum > start) buckets.push_back({to + start, sum - start});
  }
  ParallelFor(slices, threads, [&](size_t s) {
    const auto [first, last] = slice_range(s);
    std::vector<size_t>& next = counts[s];
    for (size_t i = first; i < last; ++i) to[next[LeadingDigit(from[i])]++] = from[i];
  });
  std::sort(buckets.begin(), buckets.end(),
            [](const Part& a, const Part& b) { return a.size > b.size; });
  ParallelFor(buckets.size(), threads, [&](size_t i) {
    std::sort(buckets[i].first, buckets[i].first + buckets[i].size, less);
  });
}

// Packs the key of every record, reading the table in large blocks, a
// range of records per thread. False after a read error, which the table
// then holds.
bool PackKeys(Table& table, const FieldInfo& info, SortEntry* sorted, unsigned char* tails,
              size_t tail_length, size_t threads) {
  const uint32_t count = table.RecordCount();
  const size_t length = static_cast<size_t>(info.def.length);
  const size_t record_length = table.RecordLength();
  const uint32_t per_block = static_cast<uint32_t>(std::max<size_t>(1, kReadBlock / record_length));
  const size_t blocks = (size_t{count} + per_block - 1) / per_block;
  std::atomic<int> error{0};
  const size_t workers = std::min(threads, blocks);
  ParallelFor(workers, workers, [&](size_t w) {
    std::vector<char> block(size_t{per_block} * record_length);
    for (size_t b = w; b < blocks && error == 0; b += workers) {
      const uint32_t first = static_cast<uint32_t>(b * per_block) + 1;
      const uint32_t n = std::min(per_block, count - first + 1);
      if (int e = table.ReadRecords(first, n, block.data()); e != 0) {
        error = e;
        return;
      }
      for (uint32_t i = 0; i < n; ++i) {
        const char* key = block.data() + size_t{i} * record_length + info.offset;
        const uint32_t recno = first + i;
        sorted[recno - 1] = Pack(key, length, recno);
        if (tail_length > 0)
          std::memcpy(tails + size_t{recno - 1} * tail_length, key + kPackedBytes, tail_length);
      }
    }
  });
  if (error != 0) table.NoteReadError(error);
  return error == 0;
}

}  // namespace

KeyIndex::KeyIndex(size_t key_length, size_t count, std::string expression)
    : key_length_(key_length),
      entry_size_(key_length + 4),
      count_(count),
      expression_(std::move(expression)) {}

uint32_t KeyIndex::RecNo(size_t pos) const { return GetU32(Entry(pos) + key_length_); }

std::unique_ptr<KeyIndex> KeyIndex::Build(Table& table, int field, std::string_view expression,
                                          size_t threads) {
  threads = std::max<size_t>(threads, 1);
  if (!table.status().ok()) return nullptr;
  const FieldInfo& info = table.fields()[static_cast<size_t>(field)];
  const size_t length = static_cast<size_t>(info.def.length);
  const size_t tail_length = length > kPackedBytes ? length - kPackedBytes : 0;
  const uint32_t count = table.RecordCount();
  BigBuffer buffer(size_t{count} * sizeof(SortEntry));
  BigBuffer tails(size_t{count} * tail_length);
  const EntryLess less{tails.As<unsigned char>(), tail_length};
  if (!PackKeys(table, info, buffer.As<SortEntry>(), tails.As<unsigned char>(), tail_length,
                threads))
    return nullptr;
  // Sorted into a second array where there is memory for one, else in place.
  BigBuffer sorted;
  try {
    sorted = BigBuffer(size_t{count} * sizeof(SortEntry));
    RadixSort(buffer.As<SortEntry>(), sorted.As<SortEntry>(), count, less, threads);
  } catch (const std::bad_alloc&) {
    SortInPlace(buffer.As<SortEntry>(), count, length, less, threads);
    sorted = std::move(buffer);
  }

  // Entries of up to 16 bytes are laid over an array of the size of the
  // sorted one: the one left free, or the sorted array itself (entry i ends
  // at or before the end of sorted element i, which is read first).
  std::unique_ptr<KeyIndex> index(new KeyIndex(length, count, std::string(expression)));
  const size_t entry_size = index->entry_size_;
  const bool in_place = entry_size <= sizeof(SortEntry) && buffer.bytes() == 0;
  index->entries_ = in_place                          ? std::move(sorted)
                    : entry_size <= sizeof(SortEntry) ? std::move(buffer)
                                                      : BigBuffer(size_t{count} * entry_size);
  const SortEntry* from = in_place ? index->entries_.As<SortEntry>() : sorted.As<SortEntry>();
  unsigned char* to = index->entries_.As<unsigned char>();
  auto lay = [&](size_t first, size_t last) {
    unsigned char packed[kPackedBytes];
    for (size_t pos = first; pos < last; ++pos) {
      SortEntry e;
      std::memcpy(&e, reinterpret_cast<const unsigned char*>(from) + pos * sizeof(SortEntry),
                  sizeof e);
      unsigned char* entry = to + pos * entry_size;
      Unpack(e, packed);
      std::memcpy(entry, packed, std::min(length, kPackedBytes));
      if (tail_length > 0)
        std::memcpy(entry + kPackedBytes, tails.As<unsigned char>() + (e.recno - 1) * tail_length,
                    tail_length);
      PutU32(entry + length, e.recno);
    }
  };
  if (in_place) {
    lay(0, count);
  } else {
    const size_t parts = std::max<size_t>(1, std::min(threads, count / kParallelFrom));
    ParallelFor(parts, threads, [&](size_t p) { lay(count * p / parts, count * (p + 1) / parts); });
  }
  return index;
}

std::unique_ptr<KeyIndex> KeyIndex::Open(const std::string& path, IoStatus& status) {
  int fd;
  status = OpenRegular(path.c_str(), O_RDONLY, fd);
  if (!status.ok()) return nullptr;
  FileCloser closer{fd};
  status = {StatusCode::kNotAnIndex, 0};
  struct stat st {};
  unsigned char header[kHeaderSize];
  if (fstat(fd, &st) != 0 || ReadAll(fd, header, sizeof header, 0) != 0) return nullptr;
  const size_t key_length = GetU16(header + kKeyLengthAt);
  const size_t count = GetU32(header + kEntryCountAt);
  if (std::memcmp(header + kSignatureAt, kSignature, sizeof kSignature) != 0 ||
      GetU16(header + kVersionAt) != kVersion || key_length < 1 || key_length > 255 ||
      static_cast<size_t>(st.st_size) != kHeaderSize + count * (key_length + 4))
    return nullptr;
  const char* expression = reinterpret_cast<const char*>(header + kExpressionAt);
  std::unique_ptr<KeyIndex> index(new KeyIndex(
      key_length, count, std::string(expression, strnlen(expression, kExpressionSize))));
  index->entries_ = BigBuffer(count * index->entry_size_);
  int error =
      ReadAll(fd, index->entries_.As<unsigned char>(), count * index->entry_size_, kHeaderSize);
  if (error != 0) {
    status = {StatusCode::kReadError, error};
    return nullptr;
  }
  status = {};
  return index;
}

IoStatus KeyIndex::Write(const std::string& path) const {
  int fd;
  if (IoStatus status = OpenRegular(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, fd); !status.ok())
    return status;
  FileCloser closer{fd};
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header + kSignatureAt, kSignature, sizeof kSignature);
  PutU16(header + kVersionAt, kVersion);
  PutU16(header + kKeyLengthAt, key_length_);
  PutU32(header + kEntryCountAt, static_cast<uint32_t>(count_));
  std::memcpy(header + kExpressionAt, expression_.data(),
              std::min(expression_.size(), kExpressionSize - 1));
  int error = WriteAll(fd, header, sizeof header);
  if (error == 0) error = WriteAll(fd, entries_.As<unsigned char>(), count_ * entry_size_);
  const int close_error = closer.Close();
  if (error == 0) error = close_error;
  if (error != 0) return {StatusCode::kWriteError, error};
  return {};
}

bool KeyIndex::Below(size_t pos, const char* value, size_t n) const {
  return std::memcmp(Entry(pos), value, n) < 0;
}

size_t KeyIndex::LowerBound(std::string_view value, size_t hint) const {
  if (count_ == 0) return 0;
  const size_t n = std::min(key_length_, value.size());
  const char* v = value.data();
  const size_t pos = std::min(hint, count_ - 1);
  // The answer lies in [first, last]; `last` is known not to be below.
  size_t first, last;
  if (Below(pos, v, n)) {
    first = pos + 1;
    last = count_;
    for (size_t step = 1; pos + step < count_; step *= 2) {
      if (!Below(pos + step, v, n)) {
        last = pos + step;
        break;
      }
      first = pos + step + 1;
    }
  } else {
    first = 0;
    last = pos;
    for (size_t step = 1; step <= pos; step *= 2) {
      if (Below(pos - step, v, n)) {
        first = pos - step + 1;
        break;
      }
      last = pos - step;
    }
  }
  while (first < last) {
    const size_t mid = first + (last - first) / 2;
    if (Below(mid, v, n))
      first = mid + 1;
    else
      last = mid;
  }
  return first;
}

bool KeyIndex::Matches(size_t pos, std::string_view value) const {
  const size_t n = std::min(key_length_, value.size());
  return pos < count_ && std::memcmp(Entry(pos), value.data(), n) == 0;
}

}  // namespace quendral
