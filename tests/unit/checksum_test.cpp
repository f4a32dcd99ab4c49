/*
 * Checks the archive checksums and the SHA-256 test helper against fixed values, and that either
 * CRC can be carried across split input.
 */
#include "archives/checksum.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/sha256.h"

namespace quendral::archives {
namespace {

Bytes Of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Checksum, CheckValuesOfTheStandardString) {
  EXPECT_EQ(Crc16Arc(Of("123456789")), 0xBB3D);
  EXPECT_EQ(Crc16Xmodem(Of("123456789")), 0x31C3);
  // The character codes 0x31 to 0x39 add up to 9 * 0x35 = 477 = 0x01DD.
  EXPECT_EQ(Sum16(Of("123456789")), 0x01DD);
}

TEST(Checksum, RunsOverPiecesInTurn) {
  // The inner call's result seeds the outer one, so the earlier piece must be the inner.
  EXPECT_EQ(Crc16Arc(Of("6789"), Crc16Arc(Of("12345"))), 0xBB3D);
  EXPECT_EQ(Crc16Xmodem(Of("6789"), Crc16Xmodem(Of("12345"))), 0x31C3);
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(test::Sha256Hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(test::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Spans several blocks: 1000 bytes are fifteen of 64 and 40 over.
  EXPECT_EQ(test::Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
}  // namespace quendral::archives
