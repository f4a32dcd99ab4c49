/*
 * Tests the decoder for crunched files in two ways. Real files must give the stored name and the
 * SHA-256 of the reference's output. Small files built here from chosen 9-bit codes reach cases
 * that are hard to find in real ones: codes that define themselves, codes with no entry, and
 * missing or wrong check values. Runs supplies the codes and RunsText the text they must expand
 * to, so the two must be called with the same count.
 */
#include "archives/crunched.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archives/lzwcrunch.h"
#include "archives/sink.h"
#include "support/archive_data.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

using test::ReadArchiveFile;
using test::Sha256Hex;

struct Expected {
  const char* file;
  const char* stored_name;  // the reference's, attribute bits stripped
  const char* sha256;       // of what the reference extracts
};

// In each file name the middle letter of the extension is a Z, which hides the original letter.
// BOOSTERS.PZS can only become BOOSTERS.PAS through the name stored inside the file.
const Expected kFiles[] = {
    {"BOOSTERS.PZS", "BOOSTERS.PAS",
     "2e91dc9f73a27ba1852e1c34cd43bb3d02074ed3deb062ba3f3759548e7eb6a4"},
    {"CPM-CC25.AZT", "CPM-CC25.ART",
     "e19aeaadfef8e0ab9f37ffb56e031d1b1c29a1ad80cc4200df3f8882934d4762"},
    {"I2B3-2.AZM", "I2B3-2.ASM",
     "b6d0f89d11fe646dbfc09e9c04a1525e1605b3b5ad371e772877ffe2f0c8ad3f"},
    {"I2FT-2.AZM", "I2FT-2.ASM",
     "467018c33dd69a0a1d2c41d6e275c3beac924fb6ad57cc9da87f0c06333c2d7b"},
    {"I2OA-2.AZM", "I2OA-2.ASM",
     "9863202cf986013e6e28bcc85ce7f35092bab1a04add3d3e3d0a333b70a4978d"},
    {"IMP244.PZT", "IMP244.PAT",
     "a329cd525c95de5f924a59dfa46a49d4484fb09722a3dfc0761887e57b1af86f"},
    {"INTFRNC.DZC", "INTFRNC.DOC",
     "ea01f2eea6a41a29fcb7b595eb8b5450713d4a7ad7a0c92f328c7083d7a12566"},
    {"JOIN.AZG", "JOIN.ACG", "e1b1a942889e8a2f913c089a43345e6f7d8cb3af99e6df3cea810a77e4103f9d"},
    {"LUDEF5.DZC", "LUDEF5.DOC",
     "70262808aeacbd7449664fc50457eb36c8ba1d7ef3d4cb5f992abe7520c31bb0"},
    {"MAGNETS.TZT", "MAGNETS.TXT",
     "97cd74404d3b9358b2fdde84df3fe3225b2aa64e066d238c9c31ea6557b7b9f4"},
    {"MDISK.IZF", "MDISK.INF", "9a6abaa94733622e492e13d02b8d603a67bbc390078281eb37a51024c6a5f939"},
    {"MEOV032.OZR", "MEOV032.OVR",
     "042f4c08e47e3aabd21afe1d835c4d1a1cbd81f2d4965904b0a8e8e96c817908"},
    {"MEX2Z.AZT", "MEX2Z.ART", "67399a1b045704914e4607f59d751e021149b7513cdf13efce221146c64831b0"},
    {"MEXPAT22.AZM", "MEXPAT22.ASM",
     "96d619f677b4c9e64b2895c942c737769e1d597e31edd82ce8b294e2ed35990c"},
    {"MEXREAD.AZT", "MEXREAD.ART",
     "6cb55a4bbdc606c1243de94ca0ba538d33774ef53bb9d0b6e415af48f75431a4"},
    {"MILLION.BZS", "MILLION.BAS",
     "b16d1d3969315f23ed0d887c1c9da85ca72321279a5d6f8da5e50d67cfdafa8c"},
    {"MXH-OEXZ.AZM", "MXH-OEXZ.ASM",
     "dc838f2bf6bb5128687ce771f2a6e81d1d90a1fe5621b4518eb627d987c47042"},
    {"MXO-HP1.AZM", "MXO-HP1.ASM",
     "97a8a10d9d5e89786899229050dc52a3566628b4f0763918bf71d789325cbc12"},
    {"PCPFAST.MZX", "PCPFAST.MEX",
     "b3d859171a6c96575a2cb60a346f100a2e5142ad4878727986c26a3d60807f79"},
    {"PIP.HZP", "PIP.HLP", "fc6789f302f23a8aff3171a7c0cf3b8f226ee26de0b33132a3668288bf1035e6"},
    {"TOOLBOX.FZX", "TOOLBOX.FIX",
     "3ab07ce80b7b29b8a04e998d7e1e70e3354f9509bdf8dd0bb4b5216ebc17a873"},
    {"Z-NEWS.7Z7", "Z-NEWS.707",
     "35bd1d390fb1749ffd0ba29a8c8ed3a55a074e10a12461ef0c7f895d818a51ba"},
    {"Z33FIX.0Z1", "Z33FIX.001",
     "fac3d2cadc6be54681e6320756ad97f9a9e8b8390e9ce1a0f7f0ad85a34f026e"},
    {"ZDDTZ.ZZX", "ZDDTZ.ZEX", "f93b2b05987ca03fbc6b49b5793f064b684e097f72a06637553d7ed122d9ba8c"},
    {"ZF10F.AZT", "ZF10F.ART", "87b941dfc0502e5151e9f65e71ebc01da5e6326c4693405d10bf172ec618e05e"},
};

TEST(Crunched, RealFilesReadAsTheReferenceExtracts) {
  for (const Expected& e : kFiles) {
    SCOPED_TRACE(e.file);
    const auto bytes = ReadArchiveFile("crunched", e.file);
    ASSERT_TRUE(crunched::Recognised(bytes));
    std::string name, out;
    const Decoded d = crunched::Unpack(bytes, name, out);
    ASSERT_TRUE(d.ok()) << d.reason;
    EXPECT_EQ(name, e.stored_name);
    EXPECT_EQ(Sha256Hex(out), e.sha256);
  }
}

// A crunched file of 9-bit codes, as its writer packs them, with the sum
// of `text` as its check value.
std::vector<std::uint8_t> CrunchedFile(const std::vector<unsigned>& codes,
                                       const std::string& text) {
  // Twelve bytes come before the codes: two to mark the format, the name with its zero byte, and
  // four more. The second 0x20 is the revision. OutputStopsAtItsBound skips the same twelve, so a
  // longer name here needs a new offset there.
  std::vector<std::uint8_t> file = {0x76, 0xFE, 'A', '.', 'T', 'X', 'T', 0, 0x20, 0x20, 0x00, 0x05};
  unsigned buffer = 0;
  int have = 0;
  for (unsigned code : codes) {
    // Codes go in highest bit first and must stay below 512, or they would overwrite bits of the
    // code before. Bits already written drift upwards and are dropped by the byte cast.
    buffer = (buffer << 9) | code;
    // At most 7 bits wait between codes, so a code completes one or two bytes. 'A' then 256 is
    // 001000001 100000000, which gives 0x20, 0xC0 and two bits left over.
    for (have += 9; have >= 8; have -= 8)
      file.push_back(static_cast<std::uint8_t>(buffer >> (have - 8)));
  }
  // The leftover bits move to the top of a last byte, with zeros below them.
  if (have > 0) file.push_back(static_cast<std::uint8_t>(buffer << (8 - have)));
  unsigned sum = 0;
  for (char c : text) sum += static_cast<std::uint8_t>(c);
  // Only the low 16 bits of the sum are kept, low byte first. For the 5151 'A's of RunsText(100)
  // the sum is 334815, or 0x51BDF, stored as DF 1B.
  file.push_back(static_cast<std::uint8_t>(sum));
  file.push_back(static_cast<std::uint8_t>(sum >> 8));
  return file;
}

// 'A', then each code the entry it makes itself: runs of 2, 3, ... 'A's.
std::vector<unsigned> Runs(int count) {
  std::vector<unsigned> codes = {'A'};
  // Each code names the entry that is only completed by reading it: the previous string plus its
  // own first character. After 'A', 260 is "AA" and 261 is "AAA". The closing 256 ends the stream.
  for (int i = 0; i < count; ++i) codes.push_back(260 + static_cast<unsigned>(i));
  codes.push_back(256);
  return codes;
}

std::string RunsText(int count) {
  // One 'A', then runs of 2 up to count + 1, which add up to count * (count + 3) / 2. For a count
  // of 10 that is 1 + 65 = 66 characters.
  return std::string(1 + static_cast<std::size_t>(count) * (count + 3) / 2, 'A');
}

TEST(Crunched, CodesThatMakeTheirOwnEntry) {
  std::string name, out;
  const Decoded d = crunched::Unpack(CrunchedFile(Runs(100), RunsText(100)), name, out);
  ASSERT_TRUE(d.ok()) << d.reason;
  EXPECT_EQ(name, "A.TXT");
  EXPECT_EQ(out, RunsText(100));
}

TEST(Crunched, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    DecodeError error;
    const char* reason;
  };
  auto real = ReadArchiveFile("crunched", "MAGNETS.TZT");
  auto cut = real;
  cut.resize(cut.size() / 3);
  auto changed = real;
  changed[300] ^= 0x04;
  auto first_version = real;
  // The first zero byte ends the stored name, and the revision stands two bytes after it.
  first_version[std::find(real.begin(), real.end(), 0) - real.begin() + 2] = 0x10;
  // The codes are sound, but the stored sum also counts a 'B' that they never produce, so only the
  // final comparison can fail.
  auto wrong_sum = CrunchedFile(Runs(10), RunsText(10) + "B");
  auto no_check = CrunchedFile({'A', 256}, "A");
  // Takes off just the two sum bytes. The end code is still there, so the error must name the
  // check value and not the compressed data.
  no_check.resize(no_check.size() - 2);
  // After a lone 'A' the next entry would be 260, so 300 lies past the table. As the first code,
  // 300 has no earlier string to build on, which is reported differently.
  const Case cases[] = {
      {"cut short", cut, DecodeError::kDamaged, "cut short in the compressed data"},
      {"a byte changed", changed, DecodeError::kDamaged, ""},
      {"a sum that differs", wrong_sum, DecodeError::kDamaged, "checksum differs"},
      {"version 1", first_version, DecodeError::kUnsupported, "crunch revision 0x10"},
      {"a code past the table", CrunchedFile({'A', 300, 256}, "A"), DecodeError::kDamaged,
       "a code past the table"},
      {"a string code first", CrunchedFile({300, 256}, ""), DecodeError::kDamaged,
       "a string code where"},
      {"no check value", no_check, DecodeError::kDamaged, "cut short before the check value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name, out;
    const Decoded d = crunched::Unpack(c.file, name, out);
    EXPECT_EQ(d.error, c.error) << d.reason;
    EXPECT_EQ(d.reason.rfind(c.reason, 0), 0u) << d.reason;
  }
}

TEST(Crunched, OutputStopsAtItsBound) {
  const auto file = CrunchedFile(Runs(100), RunsText(100));
  std::string out;
  BoundedSink bounded(out, 1000);
  std::size_t used = 0;
  // Calls the expander directly to set a small limit. The output reaches 990 characters after 43
  // string codes and the next run is 45 long, so the sink must cut inside a run to stop at exactly
  // 1000.
  const Decoded d = ExpandCrunchLzw(Bytes(file).subspan(12), bounded, used);
  EXPECT_EQ(d.error, DecodeError::kTooLarge);
  EXPECT_EQ(out.size(), 1000u);
}

}  // namespace
}  // namespace quendral::archives
