#include "tables/unmatched.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "tables/twins.h"

namespace quendral {

namespace {

constexpr size_t kPartFrom = size_t{1} << 16;  // entries worth a part of their own

// Keys compared over their first `length` bytes as unsigned bytes, as
// memcmp does, but in 8-byte big-endian words: the words from the front,
// then the last 8 bytes, which overlap bytes already found equal.
class KeyOrder {
 public:
  explicit KeyOrder(size_t length) : length_(length) {}
  size_t length() const { return length_; }

  int Compare(const char* a, const char* b) const {
    if (length_ < 8) return std::memcmp(a, b, length_);
    for (size_t at = 0; at + 8 < length_; at += 8)
      if (const int c = CompareWords(a + at, b + at); c != 0) return c;
    return CompareWords(a + length_ - 8, b + length_ - 8);
  }

 private:
  static uint64_t Word(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  static int CompareWords(const char* a, const char* b) {
    const uint64_t x = Word(a), y = Word(b);
    return (x > y) - (x < y);
  }

  size_t length_;
};

// Whether `lookup` has a counted entry of the key that starts the run of
// equal keys at `at`. The answer for the run last asked about is kept: the
// walk asks about one run for each of its entries of that key.
class CountedRun {
 public:
  CountedRun(const KeyIndex& lookup, const KeyOrder& order, const std::vector<bool>& counted)
      : lookup_(lookup), order_(order), counted_(counted) {}

  bool Has(size_t at) {
    if (at == asked_) return answer_;
    asked_ = at;
    answer_ = false;
    const char* key = lookup_.Key(at).data();
    for (size_t pos = at; pos < lookup_.size(); ++pos) {
      if (pos > at && order_.Compare(lookup_.Key(pos).data(), key) != 0) break;
      if (counted_[lookup_.RecNo(pos) - 1]) return answer_ = true;
    }
    return false;
  }

 private:
  const KeyIndex& lookup_;
  const KeyOrder& order_;
  const std::vector<bool>& counted_;
  size_t asked_ = SIZE_MAX;
  bool answer_ = false;
};

// Where slice `p` of `parts` begins: with the walk in parts, a run of equal
// keys is never split between two slices, so each slice sees a run whole.
size_t SliceStart(const KeyIndex& walk, const KeyOrder& order, size_t p, size_t parts,
                  bool whole_runs) {
  size_t first = walk.size() * p / parts;
  if (whole_runs)
    while (first > 0 && first < walk.size() &&
           order.Compare(walk.Key(first).data(), walk.Key(first - 1).data()) == 0)
      ++first;
  return first;
}

// The first record number past the walk part that holds `recno`.
uint32_t PartEnd(const std::vector<uint32_t>& starts, uint32_t recno) {
  const auto next = std::upper_bound(starts.begin(), starts.end(), recno);
  return next == starts.end() ? UINT32_MAX : *next;
}

}  // namespace

std::vector<uint32_t> UnmatchedRecords(const KeyIndex& walk, const KeyIndex& lookup, size_t threads,
                                       const UnmatchedFilter& filter) {
  const KeyOrder order(std::min(walk.key_length(), lookup.key_length()));
  const size_t size = walk.size(), lookup_size = lookup.size();
  const size_t parts = std::clamp<size_t>(size / kPartFrom, 1, std::max<size_t>(threads, 1));
  const bool in_parts = filter.walk_parts && !filter.walk_parts->empty();
  std::vector<std::vector<uint32_t>> found(parts);
  // Each part walks a slice of `walk`, starting in `lookup` where the
  // slice's first key would be; both go forward from there.
  ParallelFor(parts, threads, [&](size_t p) {
    const size_t first = SliceStart(walk, order, p, parts, in_parts);
    const size_t last = SliceStart(walk, order, p + 1, parts, in_parts);
    if (first >= last) return;
    std::optional<CountedRun> counted_run;
    if (filter.lookup_counted) counted_run.emplace(lookup, order, *filter.lookup_counted);
    // Of the walk's run of equal keys, the end of the part found first.
    uint32_t run_part_end = 0;
    const char* run_key = nullptr;
    size_t at = lookup.LowerBound(walk.Key(first).substr(0, order.length()));
    for (size_t pos = first; pos < last; ++pos) {
      const uint32_t recno = walk.RecNo(pos);
      if (filter.walk_counted && !(*filter.walk_counted)[recno - 1]) continue;
      const char* key = walk.Key(pos).data();
      bool in_lookup = false;
      if (filter.twins) {
        in_lookup = HasTwin(lookup, walk.Key(pos), filter.lookup_counted);
      } else {
        int c = 1;
        while (at < lookup_size && (c = order.Compare(lookup.Key(at).data(), key)) < 0) ++at;
        in_lookup = at < lookup_size && c == 0 && (!counted_run || counted_run->Has(at));
      }
      if (in_lookup != filter.present) continue;
      if (in_parts) {
        if (!run_key || order.Compare(run_key, key) != 0) {
          run_key = key;
          run_part_end = PartEnd(*filter.walk_parts, recno);
        } else if (recno >= run_part_end) {
          continue;
        }
      }
      found[p].push_back(recno);
    }
  });
  std::vector<uint32_t> recnos;
  size_t total = 0;
  for (const auto& part : found) total += part.size();
  recnos.reserve(total);
  for (const auto& part : found) recnos.insert(recnos.end(), part.begin(), part.end());
  return recnos;
}

BigBuffer ReadFieldOf(Table& table, int field, const std::vector<uint32_t>& recnos, size_t threads,
                      BigBuffer* spare) {
  if (!table.status().ok()) return {};
  const FieldInfo& info = table.fields()[static_cast<size_t>(field)];
  const size_t width = static_cast<size_t>(info.def.length);
  if (recnos.empty()) return {};
  const uint32_t count = table.RecordCount();
  // The values, then where each record's value goes, by record number (0:
  // nowhere); the table is then read front to back.
  const size_t values_bytes = (recnos.size() * width + 7) / 8 * 8;
  const size_t bytes = values_bytes + size_t{count} * sizeof(uint32_t);
  BigBuffer values = spare && spare->bytes() >= bytes ? std::move(*spare) : BigBuffer(bytes);
  uint32_t* place = reinterpret_cast<uint32_t*>(values.As<char>() + values_bytes);
  std::fill(place, place + count, 0);
  for (size_t i = 0; i < recnos.size(); ++i) {
    if (recnos[i] < 1 || recnos[i] > count || place[recnos[i] - 1] != 0) {
      table.NoteReadError(EINVAL);
      return {};
    }
    place[recnos[i] - 1] = static_cast<uint32_t>(i + 1);
  }
  const size_t record_length = table.RecordLength();
  char* to = values.As<char>();
  const bool read = table.ReadInBlocks(
      threads,
      [&](uint32_t first, uint32_t n) {
        const uint32_t* places = place + (first - 1);
        return std::any_of(places, places + n, [](uint32_t p) { return p != 0; });
      },
      [&](uint32_t first, uint32_t n, const char* records) {
        const uint32_t* places = place + (first - 1);
        for (uint32_t i = 0; i < n; ++i)
          if (places[i] != 0)
            std::memcpy(to + size_t{places[i] - 1} * width,
                        records + size_t{i} * record_length + info.offset, width);
      });
  if (!read) return {};
  return values;
}

}  // namespace quendral
