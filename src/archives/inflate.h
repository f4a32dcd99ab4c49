// ZIP method 8, deflate, inflated with zlib.
#pragma once

#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

// Appends to `out` the `size` bytes the raw deflate stream `in` holds.
// kDamaged when it ends first or is malformed; kTooLarge when it holds
// more than `size` bytes.
Decoded Inflate(Bytes in, std::uint64_t size, std::string& out);

}  // namespace quendral::archives
