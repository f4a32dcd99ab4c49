// Dynamic LZW with a clear code, in the block-wise reading of its first
// Unix writer: ARC's crunched (method 8, after its width byte) and
// squashed (method 9) members.
//
// Codes are packed LSB first, 9 bits wide at the start and after every
// clear, one bit wider each time the next free code passes the largest
// code of the width, up to max_width. 0-255 stand for themselves, 256
// clears the table, 257 is the first string. The writer read its codes
// in groups of eight of one width (width bytes), and a clear or a width
// change drops the rest of the group: so does this decoder.
//
// Decoding ends where fewer bits remain than a code needs. A code past the
// next free one, or a string code where a literal must come, is damage.
#pragma once

#include "archives/decoded.h"
#include "archives/sink.h"

namespace quendral::archives {

inline constexpr int kLzwMinWidth = 9;
inline constexpr int kLzwMaxWidth = 16;

// Decodes `codes` into `out`; max_width is kLzwMinWidth to kLzwMaxWidth.
Decoded ExpandLzwBlock(Bytes codes, int max_width, Sink& out);

}  // namespace quendral::archives
