// The LZW of CP/M's crunched files (76 FE), version 2: codes of 9 to 12
// bits, most significant bit first; 0-255 literals, 256 the end, 257 a
// reset of the table, 258 and 259 fillers that change nothing, 260-4095
// strings. The width grows one code early (when the next free entry
// reaches 2^width - 1). Once the table is full, each code reassigns an
// entry that no code has used yet, found by the writer's own hash, so
// that the table keeps learning: the probe sequence must be the writer's
// exactly.
#pragma once

#include <cstddef>

#include "archives/decoded.h"
#include "archives/sink.h"

namespace quendral::archives {

// Decodes `codes` up to the end code into `out`; `used` is then the count
// of bytes up to and including the one that holds the end code's last
// bit. Codes that end first, or a code past the table, are kDamaged.
Decoded ExpandCrunchLzw(Bytes codes, Sink& out, std::size_t& used);

}  // namespace quendral::archives
