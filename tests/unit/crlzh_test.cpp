/*
 * Tests the LZH-crunch decoder on a real file taken out of its library archive. The same member is
 * decoded whole, then damaged in one place per case, and last fed to the lh1 decoder directly with
 * a small output limit. The tests therefore also depend on lbr::List and lbr::Extract working.
 */
#include "archives/crlzh.h"

#include <gtest/gtest.h>

#include "archives/lbr.h"
#include "archives/lh1.h"
#include "support/archive_data.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

// The one LZH-crunched file of the real archives is a library member.
std::string LibraryMember(const char* library, const char* name) {
  const auto bytes = test::ReadArchiveFile("lbr", library);
  std::vector<Member> members;
  EXPECT_TRUE(lbr::List(bytes, members).ok());
  std::string out;
  // EXPECT is used because ASSERT cannot return from a function with a result. A name that is not
  // found gives an empty string.
  for (const Member& member : members) {
    if (member.name == name) {
      EXPECT_TRUE(lbr::Extract(bytes, member, out).ok());
    }
  }
  return out;
}

// The result is a view into `s`, so the string must outlive it.
Bytes Of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crlzh, RealFileDecodesWithItsChecksum) {
  const std::string file = LibraryMember("ZD16OZ8D.LBR", "ZD16OZ8D.ZY0");
  ASSERT_TRUE(crlzh::Recognised(Of(file)));
  std::string name, out;
  const Decoded d = crlzh::Unpack(Of(file), name, out);
  ASSERT_TRUE(d.ok()) << d.reason;
  EXPECT_EQ(name, "ZD16OZ8D.Z80");
  // No reference tool at hand decodes it; its sum holds and the text
  // reads to its last line.
  EXPECT_EQ(test::Sha256Hex(out),
            "ae60d1c65a482e45422ff39ebcaca11e9832d13d58c033bfd9e6061d46f5f4e7");
}

TEST(Crlzh, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    void (*change)(std::string&);
    DecodeError error;
    const char* reason;
  };
  // Offsets count from the zero byte that ends the stored name: the revision is at +2, its high
  // digit giving the 3 in the message, and the kind of check at +3.
  const Case cases[] = {
      {"cut in the name", [](auto& f) { f.resize(6); }, DecodeError::kDamaged,
       "cut short in the stored name"},
      {"cut in the stream", [](auto& f) { f.resize(f.size() / 2); }, DecodeError::kDamaged,
       "cut short in the compressed data"},
      {"a stream byte changed", [](auto& f) { f[400] ^= 0x10; }, DecodeError::kDamaged, ""},
      {"asks for a CRC instead", [](auto& f) { f[f.find('\0') + 3] = 0x01; }, DecodeError::kDamaged,
       "CRC-16 differs"},
      {"an unknown revision", [](auto& f) { f[f.find('\0') + 2] = 0x30; },
       DecodeError::kUnsupported, "LZH-crunch revision 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Extracted afresh each time, since the change edits the string in place.
    std::string file = LibraryMember("ZD16OZ8D.LBR", "ZD16OZ8D.ZY0");
    c.change(file);
    std::string name, out;
    const Decoded d = crlzh::Unpack(Of(file), name, out);
    EXPECT_EQ(d.error, c.error) << d.reason;
    // A prefix test: rfind from position 0 can only match at the start. An empty reason accepts
    // any message, for damage that may be noticed in more than one way.
    EXPECT_EQ(d.reason.rfind(c.reason, 0), 0u) << d.reason;
  }
}

TEST(Crlzh, OutputStopsAtItsBound) {
  const std::string file = LibraryMember("ZD16OZ8D.LBR", "ZD16OZ8D.ZY0");
  // The compressed data starts after the zero byte and four more header bytes.
  const std::size_t data = file.find('\0') + 5;
  std::string out;
  std::size_t used = 0;
  const Decoded d = lh1::Decode(Of(file).subspan(data), lh1::Variant::kCrlzhV1, 1000, out, used);
  EXPECT_EQ(d.error, DecodeError::kTooLarge);
  EXPECT_EQ(out.size(), 1000u);
}

}  // namespace
}  // namespace quendral::archives
