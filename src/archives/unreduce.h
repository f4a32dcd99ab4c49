// ZIP methods 2 to 5, reduce with factor 1 to 4: bytes coded by the
// followers each byte tends to have, expanded by copies behind a DLE.
#pragma once

#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

// Appends to `out` the `size` bytes the reduced stream `in` holds;
// `factor` is the method less 1 (1 to 4). kDamaged when the stream ends
// first or its follower sets are malformed.
Decoded Unreduce(Bytes in, int factor, std::uint64_t size, std::string& out);

}  // namespace quendral::archives
