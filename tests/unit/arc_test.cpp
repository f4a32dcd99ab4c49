/*
 * Puts arc::Recognised, arc::List and arc::Extract to work on two kinds of input: archives built
 * byte by byte in memory, and real ones read from tests/data. The builders lay out headers, code
 * streams and end markers, so a test can spoil one exact field and expect one exact reason.
 * Extraction takes a Member that List filled in from the same bytes, so listing comes first
 * wherever a member is decoded. The real archives are compared with digests from a reference tool,
 * then damaged and cut to show that broken input is refused.
 */
#include "archives/arc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archives/checksum.h"
#include "support/reference.h"
#include "support/sha256.h"
#include "support/tempdir.h"

namespace quendral::archives {
namespace {

Bytes AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::uint16_t Crc(const std::string& bytes) { return Crc16Arc(AsBytes(bytes)); }

// Writes the low `bytes` bytes of `value`, lowest first: 0x0201 in two bytes becomes 01 02.
// `bytes` may be 4 at most, since a shift by 32 or more of a 32-bit value is undefined.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// One member as an ARC writer lays it out; `size` and `crc` are those of
// the decoded bytes.
std::string MemberBytes(int method, const std::string& name, const std::string& data,
                        std::uint32_t size, std::uint16_t crc) {
  // The header is 2 bytes of marker and method, 13 of name, 4 of packed size, 2 each of date, time
  // and CRC, and 4 of decoded size: 29 in all. The tests below count on these offsets, with the
  // CRC at 23 and the data at 29.
  std::string out = {'\x1A', char(method)};
  std::string field = name;
  // Pads the name with NULs to its fixed width; a name longer than 13 bytes would be cut.
  field.resize(13, '\0');
  out += field;
  PutLe(out, std::uint32_t(data.size()), 4);
  // Years count from 1980 above bit 9, months sit above bit 5, days below: 11 * 512 + 2 * 32 + 10
  // = 5706, or 0x164A, written as 4A 16.
  PutLe(out, (1991 - 1980) << 9 | 2 << 5 | 10, 2);  // 1991-02-10
  PutLe(out, 14 << 11 | 30 << 5, 2);                // 14:30
  PutLe(out, crc, 2);
  // Method 1 is the old stored form, whose header ends at the CRC. It takes 25 bytes instead of
  // 29, and the packed size has to serve as the decoded size too.
  if (method != 1) PutLe(out, size, 4);
  return out + data;
}

// A well-formed member of method 2, whose packed and decoded sizes are equal because the data is
// the text itself.
std::string Stored(const std::string& name, const std::string& text) {
  return MemberBytes(2, name, text, std::uint32_t(text.size()), Crc(text));
}

// Built from a character list because a plain literal would end at the NUL.
const std::string kEnd = {'\x1A', '\0'};

// 9-bit codes packed LSB first, as a squashed member holds them.
std::string NineBitCodes(const std::vector<unsigned>& codes) {
  // {'A', 257} shows the packing: 0x41 goes out whole and leaves one zero bit, 257 << 1 = 0x202
  // gives 02, and the two bits left over give a last 02. Fewer than 8 bits remain before each new
  // code, so the 32-bit window cannot overflow.
  std::string out;
  std::uint32_t window = 0;
  int bits = 0;
  for (unsigned code : codes) {
    window |= code << bits;
    for (bits += 9; bits >= 8; bits -= 8, window >>= 8) out.push_back(char(window & 0xFF));
  }
  // The last partial byte goes out with zeros in its upper bits.
  if (bits > 0) out.push_back(char(window));
  return out;
}

// What listing and then extracting gave. `decoded` is the result of the last step that ran, so a
// refusal by either one shows up in the same place.
struct Outcome {
  Decoded decoded;
  std::vector<Member> members;
  std::string first;  // the first member's bytes, when it was read
};

Outcome ListAndExtractFirst(const std::string& archive) {
  Outcome outcome;
  outcome.decoded = arc::List(AsBytes(archive), outcome.members);
  // Extract runs only on a successful, non-empty listing; otherwise List's own error and reason
  // stay in the outcome.
  if (outcome.decoded.ok() && !outcome.members.empty()) {
    outcome.decoded = arc::Extract(AsBytes(archive), outcome.members[0], outcome.first);
  }
  return outcome;
}

// Every member of the real archives decodes to the bytes the reference
// tool extracted from it.
TEST(Arc, RealArchivesMatchTheReference) {
  const std::string root = QUENDRAL_SOURCE_DIR "/tests/data/";
  const auto archives = test::ReadReference(root + "reference/arc.sha256");
  ASSERT_FALSE(archives.empty());
  std::set<std::string> methods;
  int members = 0, same = 0;
  for (const auto& reference : archives) {
    SCOPED_TRACE(reference.file);
    const std::string archive = test::ReadFile(root + "archives/arc/" + reference.file);
    ASSERT_TRUE(arc::Recognised(AsBytes(archive)));
    std::vector<Member> listed;
    Decoded decoded = arc::List(AsBytes(archive), listed);
    ASSERT_TRUE(decoded.ok()) << decoded.reason;
    // An ASSERT, because the loop below indexes the reference by the position in the listing.
    ASSERT_EQ(listed.size(), reference.members.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(listed[i].name);
      ++members;
      EXPECT_EQ(listed[i].name, reference.members[i].name);
      std::string bytes;
      decoded = arc::Extract(AsBytes(archive), listed[i], bytes);
      EXPECT_TRUE(decoded.ok()) << decoded.reason;
      EXPECT_EQ(bytes.size(), listed[i].size);
      const bool matches = test::Sha256Hex(bytes) == reference.members[i].sha256;
      EXPECT_TRUE(matches);
      same += matches;
      methods.insert(listed[i].method);
    }
  }
  // Compared as a whole set, so the test also fails when the real archives stop covering one of
  // these five methods.
  EXPECT_EQ(methods,
            (std::set<std::string>{"stored", "packed", "squeezed", "crunched", "squashed"}));
  // Puts the counts into the test report; they decide nothing about passing.
  RecordProperty("members", members);
  RecordProperty("byte_for_byte", same);
}

// Mixes a 25-byte header, a name with high bits set and a method that cannot be decoded. The text
// after the end marker must not be taken for a fourth member.
TEST(Arc, ListGivesNamesDatesAndMethods) {
  const std::string archive =
      MemberBytes(1, "OLD.TXT", "abc", 3, Crc("abc")) + Stored("DATEDEM\xCF.Z8\xB0", "x") +
      MemberBytes(5, "HASHED.COM", "....", 99, 0) + kEnd + "PAK's records or padding";
  std::vector<Member> members;
  ASSERT_TRUE(arc::List(AsBytes(archive), members).ok());
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "OLD.TXT");
  EXPECT_EQ(members[0].method, "stored (old)");
  EXPECT_EQ(members[0].size, 3u);
  // 0xCF is 'O' (0x4F) and 0xB0 is '0' (0x30), each with bit 7 set.
  EXPECT_EQ(members[1].name, "DATEDEMO.Z80");  // CP/M's attribute bits dropped
  // The first member takes 25 bytes of old header and 3 of data, so the second begins at 28. An
  // offset points at a member's header, not at its data.
  EXPECT_EQ(members[1].offset, 2 + 13 + 10 + 3u);
  EXPECT_EQ(members[1].year, 1991);
  EXPECT_EQ(members[1].month, 2);
  EXPECT_EQ(members[1].day, 10);
  EXPECT_EQ(members[1].hour, 14);
  EXPECT_EQ(members[1].minute, 30);
  EXPECT_TRUE(members[1].readable);
  EXPECT_EQ(members[2].method, "crunched (ARC 4.0)");
  // A member that cannot be decoded is still listed, with its method named; only `readable` tells
  // it apart.
  EXPECT_FALSE(members[2].readable);

  std::string bytes;
  ASSERT_TRUE(arc::Extract(AsBytes(archive), members[0], bytes).ok());
  EXPECT_EQ(bytes, "abc");
}

TEST(Arc, TheChainEndsWithoutItsMarker) {
  struct Case {
    const char* what;
    std::string tail;
  };
  const Case cases[] = {
      {"end of file", ""},
      {"CP/M padding where the marker should be", std::string(100, '\x1A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Member> members;
    const std::string archive = Stored("A.TXT", "a\r\n") + Stored("B.TXT", "b\r\n") + c.tail;
    ASSERT_TRUE(arc::List(AsBytes(archive), members).ok());
    EXPECT_EQ(members.size(), 2u);
  }
}

// Method 20 carries information instead of a file. List has to step over its 7 data bytes to find
// A.TXT and leave the item out of the members.
TEST(Arc, InformationItemsAreSkipped) {
  const std::string archive =
      MemberBytes(20, "", std::string(7, 'i'), 7, 0) + Stored("A.TXT", "a") + kEnd;
  std::vector<Member> members;
  ASSERT_TRUE(arc::List(AsBytes(archive), members).ok());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "A.TXT");
}

TEST(Arc, RecognisesTheFirstHeaderOnly) {
  struct Case {
    std::string bytes;
    bool recognised;
  };
  // Two bytes decide: the marker and a method from the accepted set. Method 12 is turned down
  // here, yet the same method on a full member gets a reason of its own in the damage test below.
  // The entry with a NUL needs its length given, or it would shrink to one byte.
  const Case cases[] = {
      {"\x1A\x08", true},  {"\x1A\x01", true},  {"\x1A\x0B", true},
      {"\x1A\x14", true},  {"\x1A", false},     {std::string("\x1A\0", 2), false},
      {"\x1A\x1A", false}, {"\x1A\x0C", false}, {"FILES.LST", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arc::Recognised(AsBytes(c.bytes)), c.recognised) << testing::PrintToString(c.bytes);
  }
}

TEST(Arc, DamageAndBombsAreRefusedWithTheirReason) {
  const std::string text = "FILES.LST of a board\r\n";
  std::string changed = Stored("FILES.LST", text) + kEnd;
  // Byte 3 of the data: the E of FILES becomes e, while the sizes and the stored CRC stay as they
  // were.
  changed[29 + 3] ^= 0x20;
  std::string bad_crc = Stored("FILES.LST", text) + kEnd;
  // Byte 23 is the low byte of the header's CRC, so here the data is right and the checksum wrong.
  bad_crc[23] ^= 1;
  // Packed: 'A' then runs of 254 more, far past the 100 bytes claimed.
  std::string runs = "A";
  // Ten runs make 1 + 10 * 254 = 2541 bytes out of 21, which the decoder has to stop at the
  // claimed 100.
  for (int i = 0; i < 10; ++i) runs += "\x90\xFF";
  // Squashed: 'A', "AA", "AAA", "AAAA": ten bytes where the header says 5.
  const std::string codes = NineBitCodes({'A', 257, 258, 259});
  struct Case {
    const char* what;
    std::string archive;
    DecodeError error;
    const char* reason;
  };
  // The reasons are matched word for word, so the numbers in them follow from the bytes: 40 bytes
  // less a 29-byte header leave 11 of the data, 3u << 30 is 3221225472, and 01 02 read low byte
  // first is 0x0201, or 513 nodes. In the second header cut short, the literal is split so that B
  // does not become part of the \x02 escape.
  const Case cases[] = {
      {"header cut short", Stored("FILES.LST", text).substr(0, 20), DecodeError::kDamaged,
       "cut short in the header of member 1"},
      {"data cut short", Stored("FILES.LST", text).substr(0, 40), DecodeError::kDamaged,
       "cut short in member FILES.LST: 11 of its 22 bytes"},
      {"second header cut short",
       Stored("A", "a") + "\x1A\x02"
                          "B",
       DecodeError::kDamaged, "cut short in the header of member 2"},
      {"no marker", Stored("A", "a") + "garbage", DecodeError::kDamaged,
       "no header where member 2 should start"},
      {"a changed byte", changed, DecodeError::kDamaged, "CRC-16 differs"},
      {"a changed CRC", bad_crc, DecodeError::kDamaged, "CRC-16 differs"},
      {"shorter than its header says", MemberBytes(2, "A", "abc", 4, Crc("abc")) + kEnd,
       DecodeError::kDamaged, "decodes to 3 bytes, its header says 4"},
      {"unknown method", MemberBytes(12, "A", "abc", 3, Crc("abc")) + kEnd,
       DecodeError::kUnsupported, "ARC method 12 (unknown)"},
      {"old crunched", MemberBytes(6, "A", "abc", 3, Crc("abc")) + kEnd, DecodeError::kUnsupported,
       "ARC method 6 (crunched (ARC 4.1))"},
      {"PAK's crushed", MemberBytes(10, "A", "abc", 3, Crc("abc")) + kEnd,
       DecodeError::kUnsupported, "ARC method 10 (crushed)"},
      {"claims 3 GiB", MemberBytes(2, "A", "abc", 3u << 30, 0) + kEnd, DecodeError::kTooLarge,
       "claims 3221225472 bytes, more than the 1 GiB QUENDRAL reads"},
      {"runs past the length", MemberBytes(3, "A", runs, 100, 0) + kEnd, DecodeError::kTooLarge,
       "decodes to more than 100 bytes"},
      {"strings past the length", MemberBytes(9, "A", codes, 5, 0) + kEnd, DecodeError::kTooLarge,
       "decodes to more than 5 bytes"},
      {"a code before its string", MemberBytes(9, "A", NineBitCodes({'A', 300}), 1, 0) + kEnd,
       DecodeError::kDamaged, "LZW code 300 before its string exists"},
      {"a string code first", MemberBytes(9, "A", NineBitCodes({257}), 1, 0) + kEnd,
       DecodeError::kDamaged, "LZW string code 257 where a byte must come"},
      {"crunched with 16-bit codes", MemberBytes(8, "A", "\x10", 1, 0) + kEnd,
       DecodeError::kDamaged, "crunched with codes of 16 bits"},
      {"squeeze table too large", MemberBytes(4, "A", "\x01\x02", 1, 0) + kEnd,
       DecodeError::kDamaged, "squeeze table of 513 nodes"},
      {"squeeze table cut short",
       MemberBytes(4, "A", std::string("\x02\x00\xFE\xFF", 4), 1, 0) + kEnd, DecodeError::kDamaged,
       "cut short in the squeeze table"},
      {"squeeze node outside",
       MemberBytes(4, "A", std::string("\x01\x00\x01\x00\xFE\xFF", 6), 1, 0) + kEnd,
       DecodeError::kDamaged, "squeeze node 0 leads outside the table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = ListAndExtractFirst(c.archive);
    EXPECT_EQ(outcome.decoded.error, c.error);
    EXPECT_EQ(outcome.decoded.reason, c.reason);
    // A refusal must hand out no partial output, even when bytes were decoded before the fault was
    // found.
    EXPECT_TRUE(outcome.first.empty());
  }
}

// A byte changed anywhere in a real member's data, of every method, is
// refused: its CRC differs, or the decoding goes wrong before.
TEST(Arc, ARealMemberWithAChangedByteIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"VIEWTEXT.ARK", "stored"},  {"ZCCP.ARK", "packed"},    {"SPK.ARC", "squeezed"},
      {"FILTERZ.ARC", "crunched"}, {"TODAY.ARC", "squashed"},
  };
  for (const auto& [file, method] : cases) {
    SCOPED_TRACE(file);
    std::string archive =
        test::ReadFile(QUENDRAL_SOURCE_DIR "/tests/data/archives/arc/" + std::string(file));
    std::vector<Member> members;
    ASSERT_TRUE(arc::List(AsBytes(archive), members).ok());
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const Member& m) { return m.method == method; });
    ASSERT_NE(member, members.end());
    // The data begins after the 29-byte header, so the changes below leave the listed sizes,
    // method and CRC untouched.
    const std::size_t data = member->offset + 29;
    // Tries every 97th byte of the packed data, starting with the first.
    for (std::size_t at = data; at < data + member->packed; at += 97) {
      archive[at] ^= 0x10;
      std::string bytes;
      const Decoded decoded = arc::Extract(AsBytes(archive), *member, bytes);
      EXPECT_FALSE(decoded.ok()) << method << ", byte " << at - data << " changed";
      EXPECT_NE(decoded.error, DecodeError::kUnsupported);
      // The same XOR again restores the byte, so each round tests a single change.
      archive[at] ^= 0x10;
    }
  }
}

// A real archive cut anywhere is refused while it reads, never half read.
TEST(Arc, ARealArchiveCutAnywhereIsRefused) {
  const std::string archive =
      test::ReadFile(QUENDRAL_SOURCE_DIR "/tests/data/archives/arc/FILTERZ.ARC");
  std::vector<Member> whole;
  ASSERT_TRUE(arc::List(AsBytes(archive), whole).ok());
  // The end of the last member's data, before any end marker. A cut right there would leave a
  // complete chain, so the loop stops short of it.
  const std::size_t end = whole.back().offset + 29 + whole.back().packed;
  for (std::size_t cut = 1; cut < end; ++cut) {
    const std::string part = archive.substr(0, cut);
    std::vector<Member> members;
    const Decoded decoded = arc::List(AsBytes(part), members);
    // One kind of cut does list: where a later member's header begins, what remains is whole
    // members without an end marker, which List accepts. Starting at 1 keeps the first member's
    // offset 0 out of this.
    const bool at_boundary =
        std::any_of(whole.begin(), whole.end(), [&](const Member& m) { return m.offset == cut; });
    EXPECT_EQ(decoded.ok(), at_boundary) << "cut at " << cut << ": " << decoded.reason;
  }
}

}  // namespace
}  // namespace quendral::archives
