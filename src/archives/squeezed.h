// CP/M squeezed files (.?Q?, the middle letter of the extension a Q),
// standing alone or as a member of a library:
//
//   2 bytes  76 FF
//   2 bytes  the sum of the original bytes modulo 65536, little-endian
//   n + 1    the original name, NUL-terminated
//   ...      the squeeze stream (unsqueeze.h) of the run-length coded bytes
//
// The file is padded to whole 128-byte records after the end code. No
// header gives the decoded length, so the output is bounded by
// kNoHeaderBound.
#pragma once

#include <string>

#include "archives/decoded.h"

namespace quendral::archives::squeezed {

// The file begins 76 FF.
bool Recognised(Bytes file);

// Decodes `file` into `out` (replacing it) and sets stored_name to the
// name inside it, read as cpmname.h reads a crunched file's. A file
// cut short (no end code), a bad table or a checksum that differs is
// kDamaged; nothing is left in `out` then.
Decoded Unpack(Bytes file, std::string& stored_name, std::string& out);

}  // namespace quendral::archives::squeezed
