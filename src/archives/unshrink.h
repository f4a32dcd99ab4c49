// ZIP method 1, shrink: dynamic LZW of 9 to 13 bits whose table the
// encoder clears in part (its leaves only) when it likes.
#pragma once

#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

// Appends to `out` the `size` bytes the shrunk stream `in` holds.
// kDamaged when the stream ends first or holds a code no table gives.
Decoded Unshrink(Bytes in, std::uint64_t size, std::string& out);

}  // namespace quendral::archives
