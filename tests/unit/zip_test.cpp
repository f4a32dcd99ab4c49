/*
 * Checks the ZIP reader from the archive down to the single decoders. The upper tests take the
 * path of a caller: List fills the members from an archive's bytes, and Extract decodes one of
 * them from the same bytes. They run on real archives with known digests and on a small archive
 * built in memory, which is then cut or altered to see that the right error comes back. The lower
 * tests hand raw packed streams straight to the method decoders, to reach a method that the real
 * archives lack and to check that output stops at the size asked for.
 */
#include "archives/zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

#include "archives/explode.h"
#include "archives/inflate.h"
#include "archives/unreduce.h"
#include "archives/unshrink.h"
#include "support/archive_data.h"
#include "support/reference.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

using test::ReadArchiveFile;
using test::Sha256Hex;
using zip::Extract;
using zip::List;
using zip::Recognised;

// Every member of the real archives decodes to the bytes the reference
// tool extracted from it.
TEST(Zip, RealArchivesMatchTheReference) {
  const auto archives = test::ReadReference(QUENDRAL_SOURCE_DIR "/tests/data/reference/zip.sha256");
  ASSERT_FALSE(archives.empty());
  std::set<std::string> methods;
  int members = 0, same = 0;
  for (const auto& reference : archives) {
    SCOPED_TRACE(reference.file);
    const std::vector<std::uint8_t> archive = ReadArchiveFile("zip", reference.file);
    ASSERT_TRUE(Recognised(archive));
    std::vector<Member> listed;
    const Decoded decoded = List(archive, listed);
    ASSERT_TRUE(decoded.ok()) << decoded.reason;
    // The loop below uses one index for both lists, so a difference in length has to end the test
    // here.
    ASSERT_EQ(listed.size(), reference.members.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(listed[i].name);
      ++members;
      EXPECT_EQ(listed[i].name, reference.members[i].name);
      std::string bytes;
      const Decoded result = Extract(archive, listed[i], bytes);
      EXPECT_TRUE(result.ok()) << listed[i].method << ": " << result.reason;
      const bool matches = test::Sha256Hex(bytes) == reference.members[i].sha256;
      EXPECT_TRUE(matches);
      same += matches;
      methods.insert(listed[i].method);
    }
  }
  // This pins which methods the real archives cover. Reduced is not among them, which is why it
  // has a handwritten stream further down.
  EXPECT_EQ(methods, (std::set<std::string>{"stored", "shrunk", "imploded", "deflated"}));
  // The fixed count makes the test fail if archives or members drop out of the reference list,
  // which the comparisons in the loop would not notice.
  EXPECT_EQ(same, 542);
  RecordProperty("members", members);
  RecordProperty("same", same);
}

TEST(Zip, ListsNamesSizesDatesAndMethods) {
  const std::vector<std::uint8_t> archive = ReadArchiveFile("zip", "BEEHIVE.ZIP");
  std::vector<Member> members;
  ASSERT_TRUE(List(archive, members).ok());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].method, "imploded");
  EXPECT_TRUE(members[0].readable);
  // Strictly greater, so that exchanging the packed and the unpacked size would fail. The year
  // below must likewise be a full one, not a count from 1980.
  EXPECT_GT(members[0].size, members[0].packed);
  EXPECT_GE(members[0].year, 1989);
}

// A small archive of one stored member, built here, that the refusals
// below change.
std::vector<std::uint8_t> StoredArchive(const std::string& text, std::uint16_t method = 0) {
  // The layout is a local header of 30 bytes, the name of 8, the text, a central header of 46
  // bytes with the name again, and an end record of 22. With the 23 bytes of text used below, the
  // directory starts at 61 and the archive is 137 bytes long. The tests that change single bytes
  // count on these lengths.
  std::vector<std::uint8_t> out;
  const auto put16 = [&](std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const std::string name = "LIST.TXT";
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  // Both headers share their middle fields; the central one adds a version before them and five
  // fields after, the last being the offset of the local header, here 0.
  const auto header = [&](bool central) {
    put32(central ? 0x02014B50 : 0x04034B50);
    if (central) put16(10);
    put16(10);
    put16(0);
    put16(method);
    put16(0x6000);
    put16(0x1A21);
    put32(crc);
    // The packed and the unpacked size are equal because the text is stored as it is, whatever
    // method number the caller asks for.
    put32(static_cast<std::uint32_t>(text.size()));
    put32(static_cast<std::uint32_t>(text.size()));
    put16(static_cast<std::uint32_t>(name.size()));
    put16(0);
    if (central) {
      put16(0);
      put16(0);
      put16(0);
      put32(0);
      put32(0);
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  header(false);
  out.insert(out.end(), text.begin(), text.end());
  const auto directory = static_cast<std::uint32_t>(out.size());
  header(true);
  const auto directory_size = static_cast<std::uint32_t>(out.size()) - directory;
  put32(0x06054B50);
  put16(0);
  put16(0);
  put16(1);
  put16(1);
  put32(directory_size);
  put32(directory);
  put16(0);
  return out;
}

// Returns the first failure of either step, so a case need not say whether List or Extract should
// refuse it. The count is checked before members[0] is used.
Decoded ExtractOnly(const std::vector<std::uint8_t>& archive, std::string& out) {
  std::vector<Member> members;
  if (Decoded listed = List(archive, members); !listed.ok()) return listed;
  if (members.size() != 1) return Damaged("not one member");
  return Extract(archive, members[0], out);
}

TEST(Zip, ReadsABuiltStoredMember) {
  std::string out;
  const Decoded result = ExtractOnly(StoredArchive("FILE.ARC  12k  A file\r\n"), out);
  ASSERT_TRUE(result.ok()) << result.reason;
  EXPECT_EQ(out, "FILE.ARC  12k  A file\r\n");
}

TEST(Zip, RefusesWhatIsNotWhole) {
  const std::string text = "FILE.ARC  12k  A file\r\n";
  const std::vector<std::uint8_t> sound = StoredArchive(text);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> archive;
    DecodeError error;
    const char* reason;
  };
  std::vector<Case> cases;
  // Thirty bytes take away the whole end record of 22 and the last 8 bytes of the directory.
  cases.push_back({"cut", {sound.begin(), sound.end() - 30}, DecodeError::kDamaged, "cut short"});
  std::vector<std::uint8_t> changed = sound;
  // This turns the E of FILE into e. All lengths stay right, so only the checksum can tell.
  changed[30 + 8 + 3] ^= 0x20;  // a byte of the member's text
  cases.push_back({"changed byte", changed, DecodeError::kDamaged, "CRC-32 differs"});
  cases.push_back({"unknown method", StoredArchive(text, 7), DecodeError::kUnsupported,
                   "ZIP method 7 (tokenized)"});
  std::vector<std::uint8_t> bomb = sound;
  // The unpacked size stands 24 bytes into the central header: 137 - 22 - 54 + 24 = 85. Its
  // highest byte, 3 further on, becomes C0 hex, and 3221225472 + 23 gives the size in the expected
  // reason.
  const size_t central_size = sound.size() - 22 - (46 + 8) + 24;
  bomb[central_size + 3] = 0xC0;  // claims 3 GiB
  cases.push_back({"bomb", bomb, DecodeError::kTooLarge, "claims 3221225495 bytes"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    const Decoded result = ExtractOnly(c.archive, out);
    EXPECT_EQ(result.error, c.error);
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
  }
}

TEST(Zip, RefusesEveryRealMemberWithAChangedByte) {
  const std::vector<std::uint8_t> sound = ReadArchiveFile("zip", "ZLL205.ZIP");
  std::vector<Member> members;
  ASSERT_TRUE(List(sound, members).ok());
  for (const Member& member : members) {
    // An empty member has no packed byte to change; the sum below would hit whatever follows it.
    if (member.packed == 0) continue;
    SCOPED_TRACE(member.name + " " + member.method);
    std::vector<std::uint8_t> changed = sound;
    // Skips the local header and the name to reach the middle of the packed data, counting no
    // extra field. Each round changes a new copy, so only this member is damaged.
    changed[member.offset + 30 + member.name.size() + member.packed / 2] ^= 0x10;
    std::string out;
    const Decoded result = Extract(changed, member, out);
    EXPECT_FALSE(result.ok());
    // A refused member may leave part of its output behind, but never more than its listed size.
    EXPECT_LE(out.size(), member.size);
  }
}

// Packs fields least significant bit first, as the old methods read them.
class BitWriter {
 public:
  // A field may run across bytes: from an empty writer, Put(1, 6) and then Put('B', 8) give 81 and
  // 10 hex, the low two bits of B filling the top of the first byte.
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++used_) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (used_ % 8));
    }
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;
};

// No real reduced member is known; these streams are written here from
// the format's description: literals, a DLE that stands for itself, a copy
// that overlaps its own output, one that reaches before the start, and a
// follower set of one byte, whose index takes one bit.
TEST(ZipMethods, UnreduceReadsFollowersLiteralsAndCopies) {
  for (int factor = 1; factor <= 4; ++factor) {
    SCOPED_TRACE(factor);
    BitWriter bits;
    // The stream opens with the follower sets, from byte 255 down to 0, each a six-bit count and
    // then its bytes. Where the set of the previous byte is empty, the next byte is read as eight
    // plain bits, so literal() fits everywhere but after a Q.
    for (int byte = 255; byte >= 0; --byte) {
      if (byte == 'Q') {  // after a Q comes a B
        bits.Put(1, 6);
        bits.Put('B', 8);
      } else {
        bits.Put(0, 6);
      }
    }
    const auto literal = [&](std::uint8_t byte) { bits.Put(byte, 8); };
    literal('Q');
    // The first 0 bit says that a follower index comes, where a 1 would announce a plain byte; the
    // second is the index.
    bits.Put(0, 1);  // Q's first follower, by a one-bit index
    bits.Put(0, 1);
    literal(144);  // DLE 0: a DLE
    literal(0);
    // A copy of 5 from 2 back, over its own output: the length's low bits
    // less 3, the distance's low byte less 1.
    literal(144);
    literal(2);
    literal(1);
    // A copy of 4 from 300 back: before the start, so zeros.
    literal(144);
    // The low 8 - factor bits hold the length less 3, and the bits above them the high part of the
    // distance. The 1 there counts 256, so 256 + 43 + 1 = 300; for factor 4 the byte is 17.
    literal(static_cast<std::uint8_t>(1 | (1 << (8 - factor))));
    literal(299 - 256);
    std::string out;
    const std::vector<std::uint8_t>& in = bits.bytes();
    const Decoded result = Unreduce(in, factor, 12, out);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(out,
              "QB\x90"
              "B\x90"
              "B\x90"
              "B" +
                  std::string(4, '\0'));
    out.clear();
    // The stream holds 12 bytes of output and then six spare bits, too few for another byte, so
    // asking for 13 runs out of input.
    EXPECT_EQ(Unreduce(in, factor, 13, out).error, DecodeError::kDamaged);
  }
}

// A deflated member that inflates past the length its header gives stops
// there: the bomb a small ZIP can be.
TEST(ZipMethods, InflateStopsAtTheMembersLength) {
  const std::string zeros(1 << 20, '\0');
  std::vector<std::uint8_t> packed(zeros.size());
  z_stream z{};
  // Negative window bits give a raw deflate stream without zlib's header and trailer, which is how
  // a ZIP member holds it.
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  packed.resize(z.total_out);
  deflateEnd(&z);
  std::string out;
  // Decoding in full first shows that the stream is good, so the refusal that follows can only
  // come from the smaller limit.
  const Decoded whole = Inflate(packed, zeros.size(), out);
  ASSERT_TRUE(whole.ok()) << whole.reason;
  EXPECT_EQ(out, zeros);
  out.clear();
  const Decoded bomb = Inflate(packed, 1000, out);
  EXPECT_EQ(bomb.error, DecodeError::kTooLarge);
  EXPECT_EQ(bomb.reason, "decodes to more than 1000 bytes");
  EXPECT_EQ(out.size(), 1000u);
  out.clear();
  EXPECT_EQ(Inflate(Bytes(packed).first(packed.size() / 2), zeros.size(), out).error,
            DecodeError::kDamaged);
}

// The method decoders stop at the end of their input and at their size.
TEST(ZipMethods, StopAtTheEndOfTheirInputAndTheirSize) {
  const std::vector<std::uint8_t> noise(64, 0x5A);
  const Bytes in(noise);
  for (std::uint64_t size : {std::uint64_t{10}, std::uint64_t{1} << 20}) {
    std::string shrunk, reduced, imploded;
    const Decoded a = Unshrink(in, size, shrunk);
    const Decoded b = Unreduce(in, 4, size, reduced);
    const Decoded c = Explode(in, {true, true, 3}, size, imploded);
    for (const auto* out : {&shrunk, &reduced, &imploded}) EXPECT_LE(out->size(), size);
    // At size 10 a decoder may finish or fail, so only the length is checked. A mebibyte cannot
    // come out of this input: the follower counts of Unreduce alone need 256 * 6 = 1536 bits, and
    // 64 bytes hold 512.
    if (size > 1000) {
      EXPECT_EQ(a.error, DecodeError::kDamaged);
      EXPECT_EQ(b.error, DecodeError::kDamaged);
      EXPECT_EQ(c.error, DecodeError::kDamaged);
    }
  }
}

}  // namespace
}  // namespace quendral::archives
