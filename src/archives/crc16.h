// CRC-16/ARC: the reflected CRC-16 of polynomial 0x8005 (0xA001 reversed),
// initial value 0, no final XOR. ARC and LHA archives store it for every
// member, over the member's fully decoded bytes. The check value of
// "123456789" is 0xBB3D.
#pragma once

#include <cstdint>

#include "archives/decoded.h"

namespace quendral::archives {

// The CRC of `bytes`, continuing from `crc` (0 to start).
std::uint16_t Crc16Arc(Bytes bytes, std::uint16_t crc = 0);

}  // namespace quendral::archives
