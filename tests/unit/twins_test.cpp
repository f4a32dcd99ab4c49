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
      {"FOO.AQM", "FOO.AQ", false},  // two letters are no packed extension
      {"FOO.ZQ0", "FOO.Z80", true},
      {"FOO", "FOO.ZIP", false},
      {"FOO.", "FOO.ZIP", false},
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
  const std::vector<std::string> names = {"ANSI.WBF",   "CRR0140.ZIP", "LZED.HLP",    "LZED.",
                                          "LZEDIT.HQP", "SAME.COM",    "UNPACKED.DOC"};
  const auto index = IndexOf(names);
  const struct Case {
    const char* key;
    bool found;
  } cases[] = {
      {"LZED.HQP", true},     {"LZED.HLP", true},    {"CRR0140.LBR", true}, {"SAME.COM", true},
      {"ANSI.Z3T", false},    {"LZED", false},       {"LZEDIT.HLP", true},  {"LZEDIT.HQX", false},
      {"UNPACKED.DQC", true}, {"UNPACKED.D", false}, {"", false},           {"ZZZ.ZIP", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasTwin(*index, Key(c.key), nullptr), c.found) << c.key;
  // Only the counted records count: LZED.HLP (record 3) left out.
  std::vector<bool> counted(names.size(), true);
  counted[2] = false;
  EXPECT_FALSE(HasTwin(*index, Key("LZED.HQP"), &counted));
  EXPECT_TRUE(HasTwin(*index, Key("CRR0140.ARC"), &counted));
}

}  // namespace
}  // namespace quendral
