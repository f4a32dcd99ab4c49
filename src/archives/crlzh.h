// CP/M's LZH-crunched files (76 FD): the header of a crunched file (a
// stored name, four revision and check bytes), then an -lh1- stream with
// an end code over a 2 KiB ring (lh1.h; significant revision 0x1n is the
// first version, 0x2n the second, whose distances keep one raw bit
// less), then a 16-bit check value after the end code: the sum of the
// bytes, or their CRC-16/XMODEM when the header asks for it.
//
//   Unpack: the stored name and the bytes, bounded by kNoHeaderBound,
//     after the check value.
#pragma once

#include <string>

#include "archives/decoded.h"

namespace quendral::archives::crlzh {

bool Recognised(Bytes file);
Decoded Unpack(Bytes file, std::string& stored_name, std::string& out);

}  // namespace quendral::archives::crlzh
