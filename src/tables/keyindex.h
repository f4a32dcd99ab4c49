// A single-key index (.NTX) over one character field of a table: every
// record's key with its record number, in ascending order of the key's
// bytes compared as unsigned values, equal keys by record number. The whole
// index is held in memory in the file's own entry layout.
//
// File layout (docs/formats.md has the same), integers little-endian:
//   0   4  signature "QNTX"
//   4   2  format version, 1
//   6   2  key length in bytes (1 to 255)
//   8   4  number of entries
//   12 52  key expression, ASCII, NUL-padded
//   64     the entries in key order: the key's bytes, then the uint32
//          record number
// Changes to the table after the build are not carried into the index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/bigbuffer.h"
#include "tables/keysort.h"
#include "tables/parallel.h"
#include "tables/table.h"

namespace quendral {

class KeyIndex {
 public:
  // Indexes every record of `table` on field number `field` (a character
  // field), reading and sorting on `threads` threads; any number gives the
  // same index. nullptr when the table cannot be read (table.status() says
  // why).
  static std::unique_ptr<KeyIndex> Build(Table& table, int field, std::string_view expression,
                                         size_t threads = UsableCpus());
  // The index of gathered keys, without their table: sorted into `sorted`,
  // or fresh memory when it has too little room. nullptr when there is no
  // memory for the work. The keys stay as they are, so this may run on a
  // thread of its own while the table is used; the expression is left
  // empty, for SetExpression. `progress`, when given, counts the sort's
  // steps (SortProgress) as they are done.
  static std::unique_ptr<KeyIndex> FromKeys(const GatheredKeys& gathered, BigBuffer sorted,
                                            size_t threads = UsableCpus(),
                                            SortProgress* progress = nullptr);
  // Reads an index file; refuses one whose signature, version or size is wrong.
  static std::unique_ptr<KeyIndex> Open(const std::string& path, IoStatus& status);
  // Writes the index to a file made anew (CreateNew: a file under the name
  // is replaced, never written through).
  IoStatus Write(const std::string& path) const;

  size_t size() const { return count_; }
  size_t key_length() const { return key_length_; }
  const std::string& expression() const { return expression_; }
  // The expression the file records: the key as INDEX_ON was given it.
  void SetExpression(std::string_view expression) { expression_ = expression; }
  std::string_view Key(size_t pos) const {
    return {reinterpret_cast<const char*>(Entry(pos)), key_length_};
  }
  uint32_t RecNo(size_t pos) const;

  // The first position whose key, over min(key length, value length) bytes,
  // is not below `value`; size() when there is none. `hint` is where the
  // answer is expected (the previous answer, for values that come in
  // ascending order): the search gallops out from there, so near answers
  // cost few comparisons. Any hint gives the same answer.
  size_t LowerBound(std::string_view value, size_t hint = 0) const;
  // True when the key at `pos` starts with `value` (cut to the key length).
  bool Matches(size_t pos, std::string_view value) const;

 private:
  KeyIndex(size_t key_length, size_t count, std::string expression);
  const unsigned char* Entry(size_t pos) const {
    return entries_.As<unsigned char>() + pos * entry_size_;
  }
  // Sorts the keys at `from`, one per entry, into `sorted`, which has room
  // for all of them, and lays the entries out (std::bad_alloc when there is
  // no memory for the work).
  void SortAndLay(const PackedKey* from, KeyTails tails, size_t threads, BigBuffer sorted,
                  SortProgress* progress = nullptr);
  // Lays the entries out from keys sorted in `sorted`.
  void LayOver(BigBuffer sorted, KeyTails tails, size_t threads);
  // True when the key at `pos` is below `value` over `n` bytes.
  bool Below(size_t pos, const char* value, size_t n) const;

  size_t key_length_;
  size_t entry_size_;
  size_t count_;
  std::string expression_;
  BigBuffer entries_;
};

}  // namespace quendral
