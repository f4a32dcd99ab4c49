#include "run/versions.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

TEST(Versions, TheVersionOfAName) {
  const struct Case {
    const char* name;
    const char* stem;  // nullptr: no version
    const char* digits;
    char letter;
  } cases[] = {
      {"CMAZE24.LBR", "CMAZE", "24", '\0'},
      {"zfind14.lbr", "zfind", "14", '\0'},
      {"VDE266A.LBR", "VDE", "266", 'A'},
      {"LDIR-H1.ARK", "LDIR-H", "1", '\0'},
      {"Z80MU310.ARC", "Z80MU", "310", '\0'},
      {"DOSVER03", "DOSVER", "03", '\0'},
      {"CMAZE24.LBR  a maze", "CMAZE", "24", '\0'},
      {"Z3PLUS.LBR", nullptr, "", '\0'},      // no digits before the end
      {"AB12.LBR", nullptr, "", '\0'},        // a stem of two characters
      {"PCPD0788.LBR", nullptr, "", '\0'},    // four digits: a date
      {"ATR8000Z.LBR", nullptr, "", '\0'},    // or a machine
      {"DEC85.MZG", nullptr, "", '\0'},       // a month and its year
      {"VERSION2AB.LBR", nullptr, "", '\0'},  // two letters after the digits
      {"12345.LBR", nullptr, "", '\0'},
      {"", nullptr, "", '\0'},
  };
  for (const Case& c : cases) {
    const std::optional<VersionedName> version = VersionOf(c.name);
    ASSERT_EQ(version.has_value(), c.stem != nullptr) << c.name;
    if (!version) continue;
    EXPECT_EQ(version->stem, c.stem) << c.name;
    EXPECT_EQ(version->digits, c.digits) << c.name;
    EXPECT_EQ(version->letter, c.letter) << c.name;
  }
}

TEST(Versions, PairsOfNames) {
  const struct Case {
    const char* a;
    const char* b;
    int later;  // 1: a is the later version of b, -1 the earlier, 0 no versions of one program
  } cases[] = {
      {"CMAZE25.LBR", "CMAZE24.LBR", 1},
      {"ZFIND14.LBR", "ZFIND15.LBR", -1},
      {"zfind15.lbr", "ZFIND14.LBR", 1},
      {"LDSK20A.LBR", "LDSK20.LBR", 1},  // a letter after none
      {"QTERM43D.LBR", "QTERM43F.LBR", -1},
      {"CAL33.ARK", "CAL32.LBR", 1},      // two archive formats
      {"WSOVR12.ASM", "WSOVR11.AQM", 1},  // a squeezed form
      {"ZSIM12.ZIP", "ZSIM23.ZIP", -1},
      {"CMAZE24.LBR", "CMAZE24.LBR", 0},  // the same version
      {"CMAZE24.LBR", "CMAZE24.ARK", 0},
      {"ZFIND9.LBR", "ZFIND10.LBR", 0},  // digits of two lengths
      {"SAP38.DOC", "SAP60.LBR", 0},     // files of two kinds
      {"EXTEND68.BLK", "EXTEND12.LBR", 0},
      {"ZFIND14.LBR", "ZFINDX14.LBR", 0},  // two stems
      {"ZFIND14.LBR", "ZFIND.LBR", 0},
  };
  for (const Case& c : cases) {
    const std::optional<VersionedName> a = VersionOf(c.a), b = VersionOf(c.b);
    const int later = a && b ? LaterVersion(*a, *b) : 0;
    EXPECT_EQ((later > 0) - (later < 0), c.later) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace quendral
