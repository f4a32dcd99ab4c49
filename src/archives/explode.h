// ZIP method 6, implode: LZ77 over a 4 or 8 KiB window whose literals,
// lengths and distances are coded with two or three Shannon-Fano trees
// stored at the start of the data.
#pragma once

#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

struct ImplodeMode {
  bool large_window = false;  // 8 KiB rather than 4 KiB
  bool literal_tree = false;  // three trees rather than two
  int minimum_match = 2;      // the shortest copy: 3 with a literal tree
};

// Appends to `out` the `size` bytes the imploded stream `in` holds.
// kDamaged when the stream ends first or its trees make no code.
Decoded Explode(Bytes in, const ImplodeMode& mode, std::uint64_t size, std::string& out);

}  // namespace quendral::archives
