// The LZSS methods of LArc archives, found in LZH files: -lzs- (2 KiB ring,
// bit flags) and -lz5- (4 KiB ring with a fixed prefill, byte flags). Both
// copy from absolute ring positions. Each decodes `in` to exactly `length`
// bytes appended to `out`; a stream that ends before is kDamaged.
#pragma once

#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives::larc {

Decoded DecodeLzs(Bytes in, std::uint64_t length, std::string& out);
Decoded DecodeLz5(Bytes in, std::uint64_t length, std::string& out);

}  // namespace quendral::archives::larc
