#include "run/key_pass.h"

#include <gtest/gtest.h>

#include "run/import_phase.h"
#include "support/phase_rig.h"

namespace quendral {
namespace {

class KeyPass : public test::PhaseTest {};

// The key rule's own cases are in keyrule_test.cpp; these rows check
// that the pass applies it to every record of a work table as imported:
// the stored line changed, the key in its field, and the part of a long
// line past INPLINE in neither.
TEST_F(KeyPass, KeyOfEachLine) {
  struct Case {
    const char* name;
    std::string line;
    std::string stored;  // INPLINE afterwards, before padding
    std::string key;     // before padding
  } cases[] = {
      {"leading blanks", "   FOO.ZIP desc", "FOO.ZIP desc", "FOO"},
      {"long name cut to 12", "VERYLONGNAME123.ZIP", "VERYLONGNAME123.ZIP", "VERYLONGNAME"},
      {"characters 71 to 82 overwritten", std::string(68, 'k') + ". TAILTAILTAIL",
       std::string(68, 'k') + ". ", "KKKKKKKKKKKK"},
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
