#include "run/key_pass.h"

#include <gtest/gtest.h>

#include "run/import_phase.h"
#include "support/phase_rig.h"

namespace quendral {
namespace {

class KeyPass : public test::PhaseTest {};

TEST_F(KeyPass, KeyOfEachLine) {
  const std::string no_blank_or_dot =
      "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      "_-+=!@#$";
  struct Case {
    const char* name;
    std::string line;
    std::string stored;  // INPLINE afterwards, before padding
    std::string key;     // before padding
  } cases[] = {
      {"name and description", "FOO.ZIP      12345 A description",
       "FOO.ZIP      12345 A description", "FOO"},
      {"lower case", "foo.zip  lower", "foo.zip  lower", "FOO"},
      {"no extension, dot later", "README This. has a dot", "README This. has a dot", "README"},
      {"leading blanks", "   FOO.ZIP desc", "FOO.ZIP desc", "FOO"},
      {"empty line", "", "", ""},
      {"dot in column 1", ".ZIP file", ".ZIP file", ""},
      {"long name cut to 12", "VERYLONGNAME123.ZIP", "VERYLONGNAME123.ZIP", "VERYLONGNAME"},
      {"70 characters, no blank or dot", no_blank_or_dot, no_blank_or_dot.substr(0, 70),
       "ABCDEFGHIJKL"},
      {"tab in column 1", "\tFOO.ZIP x", "\tFOO.ZIP x", "\tFOO"},
      {"blank then tab", " \tFOO.ZIP x", "FOO.ZIP x", "FOO"},
      {"continuation line", std::string(30, ' ') + "\xb3 more words", "\xb3 more words", "\xb3"},
      {"name then blank", "FOO description", "FOO description", "FOO"},
      {"characters 71 to 82 overwritten", std::string(68, 'k') + ". TAILTAILTAIL",
       std::string(68, 'k') + ". ", "KKKKKKKKKKKK"},
      {"only blanks", "     ", "", ""},
      {"blank, CR-like white", " \t\t x.y", "x.y", "X"},
      {"only a to z made upper case", "`az{@AZ[\xe1\x81~", "`az{@AZ[\xe1\x81~",
       "`AZ{@AZ[\xe1\x81~"},
      {"blank just past the key's width", "ABCDEFGHIJKL MORE", "ABCDEFGHIJKL MORE", "ABCDEFGHIJKL"},
      {"dot at the key's last byte", "abcdefghijk.zip", "abcdefghijk.zip", "ABCDEFGHIJK"},
      {"line shorter than 16 bytes", "ab.c", "ab.c", "AB"},
      {"key of one byte", "q x", "q x", "Q"},
      {"white across byte 16", std::string(15, ' ') + "\t\t FOO.ZIP", "FOO.ZIP", "FOO"},
      {"white up to byte 64", std::string(64, ' ') + "ab.c", "ab.c", "AB"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  WriteLists(lines, {"ONE"});
  CreateWorkTables(ctx, lists());
  ExtractKeys(ctx, lists());
  const auto records = Records(0);
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].first, Pad(cases[i].stored, 70)) << cases[i].name;
    EXPECT_EQ(records[i].second, Pad(cases[i].key, 12)) << cases[i].name;
  }
  EXPECT_EQ(Records(1).at(0).second, Pad("ONE", 12));
}

TEST_F(KeyPass, OneLineListEndsAtOneHundredPercent) {
  WriteLists({"A.ZIP", "B.ZIP", "C.ZIP"}, {"FOO.ZIP"});
  ctx.screen.SetCursorVisible(false);
  CreateWorkTables(ctx, lists());
  ExtractKeys(ctx, lists());
  const Screen& screen = ctx.screen;
  EXPECT_EQ(screen.RowText(1).substr(11, 57),
            "\xba BBS List File Compare Utility -- Tessarvonik Software \xba");
  EXPECT_EQ(screen.RowText(4).substr(27, 21), " 100 Percent Complete");
  EXPECT_EQ(screen.RowText(5), std::string(80, '\xdb'));
  EXPECT_EQ(screen.RowText(15).substr(25, 30), "\xba Processing YOUR file list. \xba");
  EXPECT_EQ(screen.RowText(11), std::string(80, '\xff'));  // the cleared screen
  EXPECT_TRUE(screen.cursor_visible());
}

TEST_F(KeyPass, EmptyListLeavesTheBarEmpty) {
  WriteLists({}, {});
  ctx.screen.SetCursorVisible(false);
  CreateWorkTables(ctx, lists());
  ExtractKeys(ctx, lists());
  EXPECT_EQ(ctx.screen.RowText(5), std::string(80, '\xb0'));
  EXPECT_EQ(ctx.screen.RowText(4).substr(27, 4), "    ");
  EXPECT_FALSE(ctx.screen.cursor_visible());  // PERCENTBAR never ran
}

}  // namespace
}  // namespace quendral
