// The check values of the period's formats, over bytes held in memory.
// Each takes the value so far, so that a caller may run one over several
// pieces in turn.
#pragma once

#include <cstdint>

#include "archives/decoded.h"

namespace quendral::archives {

// CRC-16/ARC: polynomial 0x8005 reflected (0xA001), initial value 0, no
// final XOR. ARC and LZH members. "123456789" gives 0xBB3D.
std::uint16_t Crc16Arc(Bytes data, std::uint16_t crc = 0);

// CRC-16/XMODEM: polynomial 0x1021 MSB first, initial value 0, no final
// XOR. LBR members and directories; crunched files that ask for a CRC.
// "123456789" gives 0x31C3.
std::uint16_t Crc16Xmodem(Bytes data, std::uint16_t crc = 0);

// The sum of the bytes modulo 65536: squeezed files and most crunched ones.
std::uint16_t Sum16(Bytes data, std::uint16_t sum = 0);

}  // namespace quendral::archives
