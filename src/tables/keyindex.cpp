/*
 * Builds, loads, saves and searches a sorted array of fixed-size entries, each a key followed by
 * its record number. Build packs the keys out of a table and FromKeys takes keys already gathered;
 * both go through SortAndLay, which sorts packed keys and turns them into entries, in the same
 * memory where the sizes allow. Key bytes beyond kPackedBytes stay in a separate tails array,
 * found by record number. Open and Write move the finished entries to and from disk unchanged, and
 * LowerBound and Matches search them in memory.
 */
#include "tables/keyindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "tables/fileio.h"
#include "tables/keysort.h"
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

// Entries per part below which LayOver does not split further: 200000 entries on 8 threads make
// 200000 / 65536 = 3 parts.
constexpr size_t kParallelFrom = size_t{1} << 16;

// Packs the key of every record, reading the table in large blocks on
// `threads` threads. False after a read error, which the table then holds.
bool PackKeys(Table& table, const FieldInfo& info, PackedKey* packed, unsigned char* tails,
              size_t tail_length, size_t threads) {
  const size_t length = static_cast<size_t>(info.def.length);
  const size_t record_length = table.RecordLength();
  return table.ReadInBlocks(threads, {}, [&](uint32_t first, uint32_t n, const char* records) {
    for (uint32_t i = 0; i < n; ++i) {
      const char* key = records + size_t{i} * record_length + info.offset;
      const uint32_t recno = first + i;
      // Record numbers start at 1, so record r owns slot r - 1 in both arrays. No two records
      // share a slot, and blocks can be packed in any order.
      packed[recno - 1] = Pack(key, length, recno);
      if (tail_length > 0)
        std::memcpy(tails + size_t{recno - 1} * tail_length, key + kPackedBytes, tail_length);
    }
  });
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
  // LayOver clamps its part count between 1 and threads, which needs threads to be at least 1.
  threads = std::max<size_t>(threads, 1);
  if (!table.status().ok()) return nullptr;
  const FieldInfo& info = table.fields()[static_cast<size_t>(field)];
  const size_t length = static_cast<size_t>(info.def.length);
  // With 12 packed bytes, a 20-byte key leaves a tail of 8 and a 10-byte key leaves none.
  const size_t tail_length = length > kPackedBytes ? length - kPackedBytes : 0;
  const uint32_t count = table.RecordCount();
  BigBuffer packed(size_t{count} * sizeof(PackedKey));
  BigBuffer tails(size_t{count} * tail_length);
  const KeyTails key_tails{tails.As<unsigned char>(), tail_length};
  if (!PackKeys(table, info, packed.As<PackedKey>(), tails.As<unsigned char>(), tail_length,
                threads))
    return nullptr;
  std::unique_ptr<KeyIndex> index(new KeyIndex(length, count, std::string(expression)));
  // Sorted into a second array where there is memory for one, else in place.
  try {
    // The sort reads packed as const, so if memory runs out part way the keys are still whole for
    // the in-place sort below.
    index->SortAndLay(packed.As<PackedKey>(), key_tails, threads,
                      BigBuffer(size_t{count} * sizeof(PackedKey)));
  } catch (const std::bad_alloc&) {
    SortKeysInPlace(packed.As<PackedKey>(), count, length, key_tails, threads);
    index->LayOver(std::move(packed), key_tails, threads);
  }
  return index;
}

std::unique_ptr<KeyIndex> KeyIndex::FromKeys(const GatheredKeys& gathered, BigBuffer sorted,
                                             size_t threads, SortProgress* progress) {
  threads = std::max<size_t>(threads, 1);
  const size_t count = gathered.size();
  std::unique_ptr<KeyIndex> index(new KeyIndex(gathered.key_length(), count, std::string()));
  try {
    const size_t bytes = count * sizeof(PackedKey);
    // The caller's buffer is used again when it is large enough; its old contents do not matter,
    // since the sort writes over them.
    if (sorted.bytes() < bytes) sorted = BigBuffer(bytes);
    index->SortAndLay(gathered.keys(), gathered.Tails(), threads, std::move(sorted), progress);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return index;
}

namespace {

// Entries [0, count) of the file's layout at `to` from the sorted keys at
// `from` (which may be the same place: entry i ends at or before the end of
// key i, which is read first).
void LayEntries(const unsigned char* from, unsigned char* to, size_t count, size_t key_length,
                size_t entry_size, KeyTails tails) {
  for (size_t pos = 0; pos < count; ++pos) {
    PackedKey k;
    // Copied out before anything is written, since in place the entry may cover this very key.
    std::memcpy(&k, from + pos * sizeof(PackedKey), sizeof k);
    unsigned char* entry = to + pos * entry_size;
    if (key_length >= kPackedBytes) {
      Unpack(k, entry);
    } else {
      // A shorter key is unpacked into scratch space first, as all kPackedBytes bytes would spill
      // past its place in the entry.
      unsigned char packed[kPackedBytes];
      Unpack(k, packed);
      std::memcpy(entry, packed, key_length);
    }
    // Sorting moves the packed keys but not the tails, so the tail is found by record number and
    // not by pos.
    if (tails.length > 0)
      std::memcpy(entry + kPackedBytes, tails.bytes + (k.recno - 1) * tails.length, tails.length);
    PutU32(entry + key_length, k.recno);
  }
}

unsigned char* BytesOf(PackedKey* k) { return reinterpret_cast<unsigned char*>(k); }

}  // namespace

void KeyIndex::SortAndLay(const PackedKey* from, KeyTails tails, size_t threads, BigBuffer sorted,
                          SortProgress* progress) {
  // When entry and packed key differ in size, laying waits until the whole sort is done, because
  // entry positions no longer line up with key positions.
  if (entry_size_ != sizeof(PackedKey)) {
    SortKeys(from, count_, sorted.As<PackedKey>(), tails, threads, {}, progress);
    LayOver(std::move(sorted), tails, threads);
    return;
  }
  // Each entry takes its own key's place: a part is laid as soon as it is
  // sorted, while it is in the cache.
  SortKeys(
      from, count_, sorted.As<PackedKey>(), tails, threads,
      [&](PackedKey* first, size_t count) {
        LayEntries(BytesOf(first), BytesOf(first), count, key_length_, entry_size_, tails);
      },
      progress);
  entries_ = std::move(sorted);
}

void KeyIndex::LayOver(BigBuffer sorted, KeyTails tails, size_t threads) {
  const unsigned char* from = sorted.As<unsigned char>();
  // Smaller entries slide towards the front, over keys already read. This runs on one thread: a
  // later part would write over keys that an earlier part had yet to read.
  if (entry_size_ < sizeof(PackedKey)) {
    // In place, and in order: entry i may cover the start of key i + 1.
    LayEntries(from, sorted.As<unsigned char>(), count_, key_length_, entry_size_, tails);
    entries_ = std::move(sorted);
    return;
  }
  // Equal sizes arrive here after Build's in-place sort; SortAndLay handles that case itself.
  // Larger entries need a new array, as they would run over keys not yet read.
  const bool in_place = entry_size_ == sizeof(PackedKey);
  entries_ = in_place ? std::move(sorted) : BigBuffer(count_ * entry_size_);
  // The buffer now belongs to entries_, so the source pointer is taken again from there.
  if (in_place) from = entries_.As<unsigned char>();
  unsigned char* to = entries_.As<unsigned char>();
  const size_t parts = std::clamp<size_t>(count_ / kParallelFrom, 1, threads);
  ParallelFor(parts, threads, [&](size_t p) {
    // Neighbouring parts share a bound, so none overlap and no entry is missed: 200000 entries in
    // 3 parts split at 66666 and 133333.
    const size_t first = count_ * p / parts, last = count_ * (p + 1) / parts;
    LayEntries(from + first * sizeof(PackedKey), to + first * entry_size_, last - first,
               key_length_, entry_size_, tails);
  });
}

std::unique_ptr<KeyIndex> KeyIndex::Open(const std::string& path, IoStatus& status) {
  int fd;
  status = OpenRegular(path.c_str(), O_RDONLY, fd);
  if (!status.ok()) return nullptr;
  FileCloser closer{fd};
  // Set ahead of the checks, so that a file too short for a header and one with wrong fields both
  // report kNotAnIndex.
  status = {StatusCode::kNotAnIndex, 0};
  struct stat st {};
  unsigned char header[kHeaderSize];
  if (fstat(fd, &st) != 0 || ReadAll(fd, header, sizeof header, 0) != 0) return nullptr;
  const size_t key_length = GetU16(header + kKeyLengthAt);
  const size_t count = GetU32(header + kEntryCountAt);
  // The size must match exactly: 3 entries with 12-byte keys need 64 + 3 * 16 = 112 bytes.
  // Checking it before the allocation keeps a wrong entry count from asking for more memory than
  // the file's size accounts for.
  if (std::memcmp(header + kSignatureAt, kSignature, sizeof kSignature) != 0 ||
      GetU16(header + kVersionAt) != kVersion || key_length < 1 || key_length > 255 ||
      static_cast<size_t>(st.st_size) != kHeaderSize + count * (key_length + 4))
    return nullptr;
  const char* expression = reinterpret_cast<const char*>(header + kExpressionAt);
  // strnlen stops at the field's end, so an expression without a closing NUL is not read on into
  // the entries.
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
  if (IoStatus status = CreateNew(path.c_str(), O_WRONLY, fd); !status.ok()) return status;
  FileCloser closer{fd};
  // Zeroed first, which supplies the expression's NUL padding; at most 51 of its 52 bytes are
  // copied, so a longer expression is cut and still ends in NUL.
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header + kSignatureAt, kSignature, sizeof kSignature);
  PutU16(header + kVersionAt, kVersion);
  PutU16(header + kKeyLengthAt, key_length_);
  PutU32(header + kEntryCountAt, static_cast<uint32_t>(count_));
  std::memcpy(header + kExpressionAt, expression_.data(),
              std::min(expression_.size(), kExpressionSize - 1));
  int error = WriteAll(fd, header, sizeof header);
  if (error == 0) error = WriteAll(fd, entries_.As<unsigned char>(), count_ * entry_size_);
  // Closing can report a write that failed late, so its error counts too, but an earlier error is
  // the one returned.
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
  // Only the shared length is compared, so a short value finds the first key that starts with it,
  // and an empty value finds position 0.
  const size_t n = std::min(key_length_, value.size());
  const char* v = value.data();
  // Capped so that size(), a possible earlier answer, also works as a hint.
  const size_t pos = std::min(hint, count_ - 1);
  // The answer lies in [first, last]; `last` is known not to be below.
  size_t first, last;
  if (Below(pos, v, n)) {
    first = pos + 1;
    last = count_;
    // Steps double until a key is not below. With 100 entries, hint 10 and answer 15, positions
    // 11, 12 and 14 are below and 18 is not, leaving [15, 18] to the halving search. If the steps
    // pass the end, last stays count_.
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
    // The bound step <= pos keeps pos - step from wrapping below zero; if no key below is met,
    // first stays 0.
    for (size_t step = 1; step <= pos; step *= 2) {
      if (Below(pos - step, v, n)) {
        first = pos - step + 1;
        break;
      }
      last = pos - step;
    }
  }
  // mid stays under last, so position count_ is never read even when it is the answer.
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
  // The range test comes first, so a LowerBound result of size() can be passed straight in and
  // gives false.
  return pos < count_ && std::memcmp(Entry(pos), value.data(), n) == 0;
}

}  // namespace quendral
