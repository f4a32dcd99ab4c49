// The squeeze stream: static Huffman coding of bytes and an end code, as
// CP/M's squeezed files (76 FF) and ARC's squeezed members (method 4) hold
// it. Run-length coding (rle90.h) came before it; the caller puts an
// Rle90Sink in front of its output.
//
//   2 bytes   node count n, 0 to 256 (0: an empty file, no data)
//   4n bytes  the nodes, two signed 16-bit children each, for bit 0 and 1:
//             a child >= 0 is a node, c < 0 the leaf of symbol -(c + 1)
//   ...       the code bits, LSB first in each byte, from node 0 to a leaf
//
// Symbols 0-255 are bytes, 256 ends the data.
#pragma once

#include "archives/decoded.h"
#include "archives/sink.h"

namespace quendral::archives {

// What to do when the output reaches its bound: stop there (the bound is
// the length a header gives) or refuse one symbol more (kTooLarge).
enum class AtBound : std::uint8_t { kStop, kRefuse };

// Decodes `stream` into `out` up to the end code or the end of the bits;
// end_code says which. A node table that is cut short or points outside
// itself is kDamaged.
Decoded ExpandSqueeze(Bytes stream, Sink& out, AtBound at_bound, bool& end_code);

}  // namespace quendral::archives
