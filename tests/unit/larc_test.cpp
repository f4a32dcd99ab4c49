#include "archives/larc.h"

#include <gtest/gtest.h>

#include <vector>

namespace quendral::archives {
namespace {

// "1 0100..." as bytes, most significant bit first, the last one padded.
std::vector<std::uint8_t> FromBits(const std::string& bits) {
  std::vector<std::uint8_t> bytes((bits.size() + 7) / 8);
  std::size_t i = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    if (c == '1') bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    ++i;
  }
  bytes.resize((i + 7) / 8);
  return bytes;
}

TEST(Larc, LzsLiteralsAndCopiesFromAbsolutePositions) {
  // 'A' and 'B' land at 2031 and 2032; a copy of 4 from 2031 overlaps what
  // it writes; a copy of 2 from 0 takes the initial spaces.
  const auto stream = FromBits("1 01000001  1 01000010  0 11111101111 0010  0 00000000000 0000");
  std::string out;
  ASSERT_TRUE(larc::DecodeLzs(stream, 8, out).ok());
  EXPECT_EQ(out, "ABABAB  ");
  out.clear();
  EXPECT_EQ(larc::DecodeLzs(stream, 9, out).reason, "cut short in the compressed data");
}

TEST(Larc, Lz5CopiesFromItsPrefill) {
  // Flags 0x01: a literal, then two copies of 3: from 845 (the 13 copies of
  // 'A') and from 3394 (the rising run at 'B').
  const std::vector<std::uint8_t> stream = {0x01, 'X', 0x4D, 0x30, 0x42, 0xD0};
  std::string out;
  ASSERT_TRUE(larc::DecodeLz5(stream, 7, out).ok());
  EXPECT_EQ(out, "XAAABCD");
  out.clear();
  EXPECT_EQ(larc::DecodeLz5(stream, 8, out).reason, "cut short in the compressed data");
  out.clear();
  EXPECT_EQ(larc::DecodeLz5({stream.data(), 3}, 7, out).reason, "cut short in the compressed data");
}

}  // namespace
}  // namespace quendral::archives
