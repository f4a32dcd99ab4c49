// CP/M's crunched files (76 FE): a stored name, four revision and check
// bytes, version-2 LZW codes (lzwcrunch.h) whose output is run-length
// coded with 0x90 (rle90.h), and a 16-bit check value after the end code:
// the sum of the bytes, or their CRC-16/XMODEM when the header asks for
// it. They stand alone or are members of a library.
//
//   Unpack: the stored name (the original's, not the file's) and the
//     bytes, bounded by kNoHeaderBound, after the check value. Version 1
//     (significant revision 0x1n) is kUnsupported.
#pragma once

#include <string>

#include "archives/decoded.h"

namespace quendral::archives::crunched {

bool Recognised(Bytes file);
Decoded Unpack(Bytes file, std::string& stored_name, std::string& out);

}  // namespace quendral::archives::crunched
