/*
 * Computes two table-driven CRCs and a plain sum, all 16 bits wide. The tables are built at
 * compile time, one for shifting low bit first and one for high bit first, and each CRC loop has
 * to use the table of its own direction. No state is kept between calls: the running value goes in
 * and comes out.
 */
#include "archives/checksum.h"

#include <array>

namespace quendral::archives {
namespace {

constexpr std::array<std::uint16_t, 256> ReflectedTable(std::uint16_t poly) {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ poly : crc >> 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> ForwardTable(std::uint16_t poly) {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    // Bits pushed above bit 15 stay in the wider unsigned until the cast drops them. Entry 1
    // starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth leaves 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ poly : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

constexpr auto kArcTable = ReflectedTable(0xA001);
constexpr auto kXmodemTable = ForwardTable(0x1021);

}  // namespace

std::uint16_t Crc16Arc(Bytes data, std::uint16_t crc) {
  for (std::uint8_t byte : data)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ kArcTable[(crc ^ byte) & 0xFF]);
  return crc;
}

std::uint16_t Crc16Xmodem(Bytes data, std::uint16_t crc) {
  for (std::uint8_t byte : data) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kXmodemTable[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

std::uint16_t Sum16(Bytes data, std::uint16_t sum) {
  for (std::uint8_t byte : data) sum = static_cast<std::uint16_t>(sum + byte);
  return sum;
}

}  // namespace quendral::archives
