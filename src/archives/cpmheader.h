// The header that CP/M's crunched (76 FE) and LZH-crunched (76 FD) files
// share, and the check value after their data:
//
//   2      the signature
//   n + 1  stored name (cpmname.h)
//   1      reference revision: the version of the program that wrote it
//   1      significant revision: the version of the format, 0x1n or 0x2n
//   1      error detection: 0 the sum of the bytes, 1 their CRC-16/XMODEM,
//          other values none
//   1      spare
//   ...    the data, then the 16-bit check value (little-endian) from the
//          byte after the one that holds the end code's last bit
#pragma once

#include <cstddef>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

struct CpmHeader {
  std::string name;        // the name proper, attributes stripped, no blanks after it
  unsigned revision = 0;   // the significant revision
  unsigned detection = 0;  // the error detection byte
  std::size_t data = 0;    // where the data starts
};

// The signature's second byte: 0xFE crunched, 0xFD LZH-crunched.
bool HasCpmSignature(Bytes file, std::uint8_t second);

// Decodes the data after the header into `out` and says where it ended:
// `used` bytes of `data`, the check value right after them.
using CpmDecoder = Decoded (*)(Bytes data, const CpmHeader& header, std::string& out,
                               std::size_t& used);

// The whole of a crunched or LZH-crunched file: its header, the data by
// `decode`, and the check value. `out` is left empty unless it is ok; a
// header without the NUL of its name, or cut short after it, is kDamaged.
Decoded UnpackCpm(Bytes file, std::uint8_t second, CpmDecoder decode, std::string& stored_name,
                  std::string& out);

}  // namespace quendral::archives
