#include "tables/keyindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "tables/fileio.h"

namespace quendral {

namespace {

constexpr char kSignature[4] = {'Q', 'N', 'T', 'X'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 64;
constexpr size_t kExpressionAt = 12;
constexpr size_t kExpressionSize = kHeaderSize - kExpressionAt;
constexpr size_t kPackedBytes = 12;  // key bytes that a SortEntry holds itself
constexpr size_t kParallelFrom = size_t{1} << 16;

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
// leading key bytes and the pieces sorted on as many threads as there are
// cores, largest pieces first. The system may refuse threads (no memory for
// their stacks, a limit on processes): the pieces are then sorted by those
// that did start, and at the least by the calling thread.
void SortEntries(SortEntry* entries, size_t size, size_t key_length, const EntryLess& less) {
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  if (size < kParallelFrom || threads == 1) {
    std::sort(entries, entries + size, less);
    return;
  }
  std::vector<Part> parts;
  Partition(entries, size, 0, std::min(key_length, kPackedBytes), size / (threads * 4), parts);
  std::sort(parts.begin(), parts.end(),
            [](const Part& a, const Part& b) { return a.size > b.size; });
  std::atomic<size_t> next_part{0};
  auto sort_parts = [&] {
    for (size_t i; (i = next_part++) < parts.size();)
      std::sort(parts[i].first, parts[i].first + parts[i].size, less);
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(sort_parts);
  } catch (const std::system_error&) {
  }
  sort_parts();
}

}  // namespace

KeyIndex::KeyIndex(size_t key_length, size_t count, std::string expression)
    : key_length_(key_length),
      entry_size_(key_length + 4),
      count_(count),
      expression_(std::move(expression)) {}

uint32_t KeyIndex::RecNo(size_t pos) const { return GetU32(Entry(pos) + key_length_); }

std::unique_ptr<KeyIndex> KeyIndex::Build(Table& table, int field, std::string_view expression) {
  const FieldInfo& info = table.fields()[static_cast<size_t>(field)];
  const size_t length = static_cast<size_t>(info.def.length);
  const size_t tail_length = length > kPackedBytes ? length - kPackedBytes : 0;
  const uint32_t count = table.RecordCount();
  BigBuffer buffer(size_t{count} * sizeof(SortEntry));
  BigBuffer tails(size_t{count} * tail_length);
  SortEntry* sorted = buffer.As<SortEntry>();
  for (uint32_t recno = 1; recno <= count; ++recno) {
    const char* record = table.Record(recno);
    if (!record) return nullptr;
    const char* key = record + info.offset;
    sorted[recno - 1] = Pack(key, length, recno);
    if (tail_length > 0)
      std::memcpy(tails.As<unsigned char>() + (recno - 1) * tail_length, key + kPackedBytes,
                  tail_length);
  }
  SortEntries(sorted, count, length, EntryLess{tails.As<unsigned char>(), tail_length});

  // Entries of up to 16 bytes are laid over the sorted array itself: entry
  // i ends at or before the end of sorted element i, which is read first.
  std::unique_ptr<KeyIndex> index(new KeyIndex(length, count, std::string(expression)));
  const size_t entry_size = index->entry_size_;
  index->entries_ =
      entry_size <= sizeof(SortEntry) ? std::move(buffer) : BigBuffer(size_t{count} * entry_size);
  const unsigned char* from = entry_size <= sizeof(SortEntry) ? index->entries_.As<unsigned char>()
                                                              : buffer.As<unsigned char>();
  unsigned char* to = index->entries_.As<unsigned char>();
  unsigned char packed[kPackedBytes];
  for (size_t pos = 0; pos < count; ++pos) {
    SortEntry e;
    std::memcpy(&e, from + pos * sizeof(SortEntry), sizeof e);
    unsigned char* entry = to + pos * entry_size;
    Unpack(e, packed);
    std::memcpy(entry, packed, std::min(length, kPackedBytes));
    if (tail_length > 0)
      std::memcpy(entry + kPackedBytes, tails.As<unsigned char>() + (e.recno - 1) * tail_length,
                  tail_length);
    PutU32(entry + length, e.recno);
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
  const size_t key_length = GetU16(header + 6);
  const size_t count = GetU32(header + 8);
  if (std::memcmp(header, kSignature, sizeof kSignature) != 0 || GetU16(header + 4) != kVersion ||
      key_length < 1 || key_length > 255 ||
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
  std::memcpy(header, kSignature, sizeof kSignature);
  PutU16(header + 4, kVersion);
  PutU16(header + 6, key_length_);
  PutU32(header + 8, static_cast<uint32_t>(count_));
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
