#include "tables/twins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(Twins, NamePairs) {
  const struct Case {
    const char* a;
    const char* b;
    bool twins;
  } cases[] = {
      {"LZED.HLP", "LZED.HLP", true},
      {"LZED.HQP", "LZED.HLP", true},  // squeezed
      {"LZED.HZP", "LZED.HLP", true},  // crunched
      {"LZED.HYP", "LZED.HLP", true},  // LZH-crunched
      {"LZED.HQP", "LZED.HZP", true},  // two packed forms of one file
      {"LEXICON.LZT", "LEXICON.LST", true},
      {"CRR0140.LBR", "CRR0140.ZIP", true},
      {"CRR0140.ARK", "CRR0140.ARC", true},
      {"X.LZH", "X.ZOO", true},
      {"X.PAK", "X.ARJ", true},
      {"NOEXT", "NOEXT", true},
      // Only the base name in common.
      {"ANSI.Z3T", "ANSI.WBF", false},
      {"LZED.HLP", "LZED.HAP", false},  // neither middle letter a packing mark
      {"LZED.HQP", "LZED.HQX", false},  // the last letter differs
      {"LZED.HQP", "LZED.IQP", false},  // the first letter differs
      {"LZED.HQP", "LZEX.HLP", false},  // another base name
      {"FOO.LZH", "FOO.LBH", false},    // LZH is an archive, not a crunched L?H
      {"FOO.ZIP", "FOO.ZQP", false},    // nor is ZIP squeezed
      {"FOO.LBR", "FOO.DOC", false},
      {"FOO.AQM", "FOO.AQ", false},  // three letters keep three when packed
      // Two letters: the second becomes the mark.
      {"-READ.MZ", "-READ.ME", true},
      {"HINTS.FZ", "HINTS.FC", true},
      {"WADE.WQ", "WADE.WZ", true},
      {"HINTS.FC", "HINTS.FD", false},  // neither a packing mark
      {"HINTS.FZ", "HINTS.GC", false},
      {"HINTS.FZ", "HINTS.FCZ", false},
      // One letter: the mark is appended.
      {"MIX.CZ", "MIX.C", true},
      {"AZ-CROOT.CQ", "AZ-CROOT.C", true},
      {"MIX.CY", "MIX.C", true},
      {"MIX.C", "MIX.D", false},
      {"MIX.CA", "MIX.C", false},
      {"MIX.DZ", "MIX.C", false},
      {"MIX.Z", "MIX.C", false},
      {"MIX.ZC", "MIX.C", false},
      // No extension: three marks.
      {"BEASTS.QQQ", "BEASTS", true},
      {"COWS.ZZZ", "COWS", true},
      {"RCPDAT.YYY", "RCPDAT", true},
      {"COWS.ZZZ", "COWS.QQQ", true},
      {"COWS.QQQ", "COWS.", true},
      {"COWS.QZQ", "COWS", false},
      {"COWS.ZZ", "COWS", false},
      {"COWS.Z", "COWS", false},
      {"COWS.ZZZ", "COWSX", false},
      {"FOO.ZQ0", "FOO.Z80", true},
      {"FOO", "FOO.ZIP", false},
      {"FOO.", "FOO.ZIP", false},
      {"FOO.", "FOO", true},  // a dot and no extension is no extension
      {"FOO.LBR", "FOOBAR.LBR", false},
      {"A.B.LBR", "A.B.ZIP", true},  // the base name runs to the last dot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreTwins(c.a, c.b), c.twins) << c.a << " " << c.b;
    EXPECT_EQ(AreTwins(c.b, c.a), c.twins) << c.b << " " << c.a;
  }
}

// An index of whole names, blanks after them, as the exact names' rule
// makes them.
constexpr int kKeyWidth = 16;

std::unique_ptr<KeyIndex> IndexOf(const std::vector<std::string>& names) {
  IoStatus status;
  auto table = Table::Create("T.DBF", {{"KEY", 'C', kKeyWidth, 0}}, {2026, 1, 1}, status);
  for (const std::string& name : names)
    std::memcpy(table->AppendBlank() + 1, name.data(), name.size());
  return KeyIndex::Build(*table, 0, "KEY");
}

std::string Key(std::string name) {
  name.resize(kKeyWidth, ' ');
  return name;
}

TEST(Twins, FoundInAnIndexOfWholeNames) {
  test::TempDir dir;
  const std::vector<std::string> names = {"ANSI.WBF",   "CRR0140.ZIP", "LZED.HLP",     "LZED.",
                                          "LZEDIT.HQP", "SAME.COM",    "UNPACKED.DOC", "BEASTS",
                                          "MIX.C",      "COWS.ZZZ",    "-READ.MZ"};
  const auto index = IndexOf(names);
  const struct Case {
    const char* key;
    bool found;
  } cases[] = {
      {"LZED.HQP", true},
      {"LZED.HLP", true},
      {"CRR0140.LBR", true},
      {"SAME.COM", true},
      {"ANSI.Z3T", false},
      {"LZED", true},  // LZED. is LZED: no extension either way
      {"LZEDIT.HLP", true},
      {"LZEDIT.HQX", false},
      {"UNPACKED.DQC", true},
      {"UNPACKED.D", false},
      {"", false},
      {"ZZZ.ZIP", false},
      // A file of no extension stands before the keys with its dot.
      {"BEASTS.QQQ", true},
      {"BEASTS.ZQZ", false},
      {"COWS", true},
      {"COWS.QQQ", true},
      {"MIX.CZ", true},
      {"MIX.DZ", false},
      {"-READ.ME", true},
      {"-READ.M", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasTwin(*index, Key(c.key), nullptr), c.found) << c.key;
  // Only the counted records count: LZED.HLP (record 3) and BEASTS
  // (record 8) left out.
  std::vector<bool> counted(names.size(), true);
  counted[2] = false;
  counted[7] = false;
  EXPECT_FALSE(HasTwin(*index, Key("LZED.HQP"), &counted));
  EXPECT_FALSE(HasTwin(*index, Key("BEASTS.YYY"), &counted));
  EXPECT_TRUE(HasTwin(*index, Key("CRR0140.ARC"), &counted));
}

}  // namespace
}  // namespace quendral
