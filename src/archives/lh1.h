// The -lh1- method: LZSS over a ring of spaces, its literals and match
// lengths coded by an adaptive Huffman tree and its distances by a static
// prefix code, bits read most significant first. CRLZH files use the same
// scheme with an end code, a tree of one symbol more and a smaller ring.
//
// Decode reads `in` and appends to `out`:
//   - kLzh stops after exactly `length` bytes (the header's original size);
//   - the CRLZH variants stop at their end code and are kTooLarge past
//     `length`; `used` is then the count of input bytes up to and including
//     the one that holds the end code's last bit.
// A stream that ends before that is kDamaged. The check value is the
// caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives::lh1 {

enum class Variant : std::uint8_t {
  kLzh,      // 314 symbols, 4 KiB ring, 6 raw distance bits
  kCrlzhV1,  // 315 symbols with end code 256, 2 KiB ring, 6 raw bits
  kCrlzhV2,  // as v1 with 5 raw bits
};

Decoded Decode(Bytes in, Variant variant, std::uint64_t length, std::string& out,
               std::size_t& used);

}  // namespace quendral::archives::lh1
