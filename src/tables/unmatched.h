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

// The record numbers, in `walk`'s order, of its entries whose key is in no
// entry of `lookup`, keys compared over the shorter of the two key lengths
// (as a look-up of each key in `lookup` would find them).
std::vector<uint32_t> UnmatchedRecords(const KeyIndex& walk, const KeyIndex& lookup,
                                       size_t threads = UsableCpus());

// Field number `field` of each of `recnos` (record numbers of `table`, in any
// order, each at most once), one after another at the field's width, read in
// record order in large blocks on `threads` threads. An empty buffer after
// a read error, which table.status() then holds. `spare`, when given, is
// memory no longer needed that may be taken in place of fresh memory; the
// buffer returned may then be larger than the values.
BigBuffer ReadFieldOf(Table& table, int field, const std::vector<uint32_t>& recnos,
                      size_t threads = UsableCpus(), BigBuffer* spare = nullptr);

}  // namespace quendral
