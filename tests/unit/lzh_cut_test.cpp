// Every format of lzh.h, lbr.h, crunched.h and crlzh.h cut short: a file
// that begins with the format's signature is refused, never read.
#include <gtest/gtest.h>

#include "archives/crlzh.h"
#include "archives/crunched.h"
#include "archives/lbr.h"
#include "archives/lzh.h"
#include "support/archive_data.h"

namespace quendral::archives {
namespace {

struct Lzh {
  static bool Recognised(Bytes b) { return lzh::Recognised(b); }
  static Decoded Read(Bytes b) {
    std::vector<Member> members;
    Decoded d = lzh::List(b, members);
    for (std::size_t i = 0; d.ok() && i < members.size(); ++i) {
      std::string out;
      d = lzh::Extract(b, members[i], out);
    }
    return d;
  }
};

struct Lbr {
  static bool Recognised(Bytes b) { return lbr::Recognised(b); }
  static Decoded Read(Bytes b) {
    std::vector<Member> members;
    Decoded d = lbr::List(b, members);
    for (std::size_t i = 0; d.ok() && i < members.size(); ++i) {
      std::string out;
      d = lbr::Extract(b, members[i], out);
    }
    return d;
  }
};

template <Decoded (*kUnpack)(Bytes, std::string&, std::string&)>
Decoded Unpacked(Bytes b) {
  std::string name, out;
  return kUnpack(b, name, out);
}

std::vector<std::uint8_t> CrlzhFile() {
  const auto library = test::ReadArchiveFile("lbr", "ZD16OZ8D.LBR");
  std::vector<Member> members;
  EXPECT_TRUE(lbr::List(library, members).ok());
  std::string out;
  EXPECT_TRUE(lbr::Extract(library, members.back(), out).ok());
  return {out.begin(), out.end()};
}

TEST(CutShort, EveryLengthFromOneByteIsRefused) {
  struct Format {
    const char* name;
    std::vector<std::uint8_t> whole;
    std::size_t signature;  // bytes before which a file is not taken for the format
    bool (*recognised)(Bytes);
    Decoded (*read)(Bytes);
  };
  const Format formats[] = {
      {"LZH", test::ReadArchiveFile("lzh", "SFXHEADR.LZH"), 7, Lzh::Recognised, Lzh::Read},
      {"LBR", test::ReadArchiveFile("lbr", "VERIFY.LBR"), 16, Lbr::Recognised, Lbr::Read},
      {"crunched", test::ReadArchiveFile("crunched", "MAGNETS.TZT"), 2, crunched::Recognised,
       Unpacked<crunched::Unpack>},
      {"LZH-crunched", CrlzhFile(), 2, crlzh::Recognised, Unpacked<crlzh::Unpack>},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    ASSERT_TRUE(format.read(format.whole).ok());
    // What follows the data (CP/M padding) may go; the first byte cut
    // from the data itself must be noticed.
    std::size_t needed = format.whole.size();
    while (needed > 1 && format.read(Bytes(format.whole.data(), needed - 1)).ok()) --needed;
    for (std::size_t length = 1; length < needed; length += length < 64 ? 1 : 37) {
      SCOPED_TRACE(length);
      const Bytes cut(format.whole.data(), length);
      EXPECT_EQ(format.recognised(cut), length >= format.signature);
      if (format.recognised(cut)) {
        EXPECT_FALSE(format.read(cut).ok());
      }
    }
  }
}

}  // namespace
}  // namespace quendral::archives
