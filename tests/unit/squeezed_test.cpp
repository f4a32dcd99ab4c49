/*
 * Checks the unpacking of squeezed files at three levels: whole files with header and checksum,
 * the bare bit stream against an output bound, and run-length expansion. Real files are compared
 * with stored SHA-256 sums, while small ones are put together by hand from a header, a two-node
 * code table and a few bits, so that their output and checksum can be worked out on paper. Damage
 * is made by cutting or changing such files, and must give an error with no output.
 */
#include "archives/squeezed.h"

#include <gtest/gtest.h>

#include <string>

#include "archives/checksum.h"
#include "archives/rle90.h"
#include "archives/sink.h"
#include "archives/unsqueeze.h"
#include "support/reference.h"
#include "support/sha256.h"
#include "support/tempdir.h"

namespace quendral::archives {
namespace {

// The length goes along with the pointer, so zero bytes inside a table or stream do not end the
// data.
Bytes AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A table of two nodes: 'A' is 0, 'B' 10, the end code 11.
const std::string kTable(
    "\x02\x00"
    "\xBE\xFF\x01\x00"
    "\xBD\xFF\xFF\xFE",
    10);
// Bits are taken from the lowest up: 0x1A is 0 1 0 1 1 0 0 0, which reads A, B, end, and three
// bits of padding.
const std::string kAbEnd = "\x1A";     // bits 0, 1 0, 1 1
const std::string kAbNoEnd = "\x02";   // bits 0, 1 0, then zeros: A A A ...
const std::string kManyA(40, '\x00');  // 320 times 'A'

// The checksum is stored low byte first. The name's closing zero is added as a char, since an
// empty-looking "\0" literal would append nothing.
std::string SqueezedFile(std::uint16_t sum, const std::string& name, const std::string& stream) {
  std::string file = {'\x76', '\xFF', char(sum & 0xFF), char(sum >> 8)};
  return file + name + '\0' + stream;
}

TEST(Squeezed, RealFilesMatchTheReference) {
  const std::string root = QUENDRAL_SOURCE_DIR "/tests/data/";
  const auto files = test::ReadReference(root + "reference/squeezed.sha256");
  // The fixed count keeps a short or empty reference list from passing with little or nothing
  // compared.
  ASSERT_EQ(files.size(), 25u);
  for (const auto& reference : files) {
    SCOPED_TRACE(reference.file);
    const std::string file = test::ReadFile(root + "archives/squeezed/" + reference.file);
    ASSERT_TRUE(squeezed::Recognised(AsBytes(file)));
    std::string name, bytes;
    const Decoded decoded = squeezed::Unpack(AsBytes(file), name, bytes);
    EXPECT_TRUE(decoded.ok()) << decoded.reason;
    ASSERT_EQ(reference.members.size(), 1u);
    EXPECT_EQ(name, reference.members[0].name);
    EXPECT_EQ(test::Sha256Hex(bytes), reference.members[0].sha256);
  }
}

TEST(Squeezed, ReadsTheStoredNameAndTheData) {
  std::string name, bytes;
  // The sum is 65 + 66 = 131, or 0x83. In the name, 0xD3 is 'S' with its high bit set, and the
  // text from the blank on is dropped. The two bytes after the end code must not reach the output.
  const std::string file =
      SqueezedFile('A' + 'B', "FILES.L\xD3T [board's list]", kTable + kAbEnd + "\x1A\x1A");
  ASSERT_TRUE(squeezed::Unpack(AsBytes(file), name, bytes).ok());
  EXPECT_EQ(name, "FILES.LST");
  EXPECT_EQ(bytes, "AB");

  // A node count of zero with no nodes is a valid empty file. Both strings still hold the earlier
  // results, so this also shows that they are replaced.
  const std::string empty = SqueezedFile(0, "EMPTY", std::string(2, '\0'));
  ASSERT_TRUE(squeezed::Unpack(AsBytes(empty), name, bytes).ok());
  EXPECT_EQ(name, "EMPTY");
  EXPECT_EQ(bytes, "");
}

TEST(Squeezed, DamageIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  };
  // Each case gets one step further than the last format check it passes. The changed bit turns
  // 0x1A into 0x18, bits 0 0 0 1 1, which reads AAA and the end code: the sum is then 195, not
  // 131, so only the checksum can tell.
  const Case cases[] = {
      {"header cut short", "\x76\xFF\x83", "cut short in the header"},
      {"name cut short", "\x76\xFF\x83\x01NAM", "cut short in the stored name"},
      {"no table", SqueezedFile(0x83, "A", ""), "cut short before the squeeze table"},
      {"table cut short", SqueezedFile(0x83, "A", kTable.substr(0, 7)),
       "cut short in the squeeze table"},
      {"no end code", SqueezedFile(0x83, "A", kTable + kAbNoEnd),
       "cut short: the squeezed data has no end code"},
      {"a changed checksum", SqueezedFile(0x84, "A", kTable + kAbEnd), "checksum differs"},
      {"a changed bit", SqueezedFile(0x83, "A", kTable + "\x18"), "checksum differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name, bytes;
    const Decoded decoded = squeezed::Unpack(AsBytes(c.file), name, bytes);
    EXPECT_EQ(decoded.error, DecodeError::kDamaged);
    EXPECT_EQ(decoded.reason, c.reason);
    // With a wrong checksum the stream decodes to its end first, yet none of that text may be
    // handed out.
    EXPECT_TRUE(bytes.empty());
  }
}

// A real file cut before its end code is refused; cut after it, only the
// padding is lost.
TEST(Squeezed, ARealFileCutAnywhereIsRefusedOrReadWhole) {
  const std::string file =
      test::ReadFile(QUENDRAL_SOURCE_DIR "/tests/data/archives/squeezed/22CPM.DQC");
  std::string name, whole;
  ASSERT_TRUE(squeezed::Unpack(AsBytes(file), name, whole).ok());
  // Once one cut reads whole, every longer one must too, as it only adds padding.
  bool read_once = false;
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    std::string bytes;
    const Decoded decoded = squeezed::Unpack(AsBytes(file.substr(0, cut)), name, bytes);
    if (decoded.ok()) {
      read_once = true;
      EXPECT_EQ(bytes, whole) << "cut at " << cut;
    } else {
      EXPECT_FALSE(read_once) << "cut at " << cut << " refused after a shorter cut was read";
      EXPECT_EQ(decoded.error, DecodeError::kDamaged);
    }
  }
  // The loop leaves out the full length, so this needs a file with at least one byte to spare
  // after its end code.
  EXPECT_TRUE(read_once);
}

TEST(Squeezed, RecognisesItsSignatureOnly) {
  EXPECT_TRUE(squeezed::Recognised(AsBytes("\x76\xFF")));
  EXPECT_FALSE(squeezed::Recognised(AsBytes("\x76\xFE")));  // crunched
  EXPECT_FALSE(squeezed::Recognised(AsBytes("\x76")));
  EXPECT_FALSE(squeezed::Recognised(AsBytes("FILES.LST")));
}

// The stream decoder stops at its bound: where a header gives the length
// it stops quietly there, else it refuses the byte past it.
TEST(Unsqueeze, StopsOrRefusesAtItsBound) {
  const std::string stream = kTable + kManyA;
  struct Case {
    AtBound at_bound;
    DecodeError error;
  };
  for (const Case& c :
       {Case{AtBound::kStop, DecodeError::kNone}, Case{AtBound::kRefuse, DecodeError::kTooLarge}}) {
    std::string out;
    BoundedSink sink(out, 100);
    // Starts as true so that the false expected below must come from the decoder.
    bool end_code = true;
    const Decoded decoded = ExpandSqueeze(AsBytes(stream), sink, c.at_bound, end_code);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(out, std::string(100, 'A'));
    EXPECT_FALSE(end_code);
  }
}

TEST(Rle90, ExpandsRunsAndEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The count includes the byte already written: A, 0x90, 5 adds four more. Inputs with a zero
  // byte need an explicit length, or the literal would end there. A run with nothing before it
  // repeats zero, so a count of 3 adds two.
  const Case cases[] = {
      {"plain", "plain"},
      {"A\x90\x05", "AAAAA"},
      {"A\x90\x01", "A"},  // a run of one adds nothing
      {std::string("\x90\x00", 2), "\x90"},
      {std::string("A\x90\x00\x90\x03", 5),
       "A\x90"
       "AA"},          // the escape leaves the run byte
      {"A\x90", "A"},  // a cut escape adds nothing
      {"\x90\x03", std::string(2, '\0')},
  };
  for (const Case& c : cases) {
    std::string out;
    BoundedSink sink(out, 100);
    Rle90Sink expand(sink);
    EXPECT_TRUE(expand.Write(AsBytes(c.in).data(), c.in.size()));
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.in);
  }
  // Each piece may end anywhere, an escape's count in the next.
  std::string out;
  BoundedSink sink(out, 100);
  Rle90Sink expand(sink);
  // One expander takes all the pieces, because the last byte and a pending escape must carry over
  // from one call to the next.
  for (char c : std::string("xy\x90\x04z")) expand.Write(reinterpret_cast<std::uint8_t*>(&c), 1);
  EXPECT_EQ(out, "xyyyyz");
}

}  // namespace
}  // namespace quendral::archives
