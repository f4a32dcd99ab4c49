// The records of one indexed table whose keys another index lacks, found
// by walking both indexes side by side, and a field of those records read
// with one pass over the table in record order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/bigbuffer.h"
#include "tables/keyindex.h"
#include "tables/parallel.h"
#include "tables/table.h"

namespace quendral {

// Which entries of the two indexes take part; every one of them by default.
struct UnmatchedFilter {
  // [recno - 1]: the walk's record may be found; null: all may be.
  const std::vector<bool>* walk_counted = nullptr;
  // [recno - 1]: the lookup's record's key hides a walk entry; null: all do.
  const std::vector<bool>* lookup_counted = nullptr;
  // The first record numbers of the walk's parts after its first, in
  // ascending order, when its records come from several files one after
  // another: of the entries of one key, only those of the first part that
  // has a counted one are found. Null: the walk is one part.
  const std::vector<uint32_t>* walk_parts = nullptr;
  // The entries whose key `lookup` has are found instead.
  bool present = false;
  // A key is in `lookup` when a twin of it is (tables/twins.h): keys of
  // whole names.
  bool twins = false;
};

// The record numbers, in `walk`'s order, of its entries whose key is in no
// entry of `lookup` (with filter.present, in one), keys compared over the
// shorter of the two key lengths (as a look-up of each key in `lookup`
// would find them), as `filter` narrows both.
std::vector<uint32_t> UnmatchedRecords(const KeyIndex& walk, const KeyIndex& lookup,
                                       size_t threads = UsableCpus(),
                                       const UnmatchedFilter& filter = {});

// Field number `field` of each of `recnos` (record numbers of `table`, in any
// order, each at most once), one after another at the field's width, read in
// record order in large blocks on `threads` threads. An empty buffer after
// a read error, which table.status() then holds. `spare`, when given, is
// memory no longer needed that may be taken in place of fresh memory; the
// buffer returned may then be larger than the values.
BigBuffer ReadFieldOf(Table& table, int field, const std::vector<uint32_t>& recnos,
                      size_t threads = UsableCpus(), BigBuffer* spare = nullptr);

}  // namespace quendral
