#include "run/import_phase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/phase_rig.h"
#include "support/quit_status.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::WriteFile;

class ImportPhase : public test::PhaseTest {};

TEST_F(ImportPhase, BothListsInTheirAreas) {
  WriteLists({"BBS ONE", "", "BBS THREE"}, {std::string(75, 'm')});
  WriteFile("TEMP1.DBF", std::string(3000, 'x'));  // left over from an earlier run
  CreateWorkTables(ctx, lists());

  // Each record has its key as soon as it is imported: characters 71 to 82
  // of a long line do not stay in KEY.
  EXPECT_EQ(Records(0), (std::vector<std::pair<std::string, std::string>>{
                            {Pad("BBS ONE", 70), Pad("BBS", 12)},
                            {Pad("", 70), Pad("", 12)},
                            {Pad("BBS THREE", 70), Pad("BBS", 12)}}));
  EXPECT_EQ(Records(1), (std::vector<std::pair<std::string, std::string>>{
                            {std::string(70, 'm'), std::string(12, 'M')}}));
  // The structure table is closed and holds its two records.
  const std::string structure = ReadFile("TEMPSTRU.DBF");
  ASSERT_EQ(structure.size(), 32u + 4 * 32 + 1 + 2 * 18 + 1);
  EXPECT_EQ(structure[4], 2);
  EXPECT_EQ(structure.substr(161, 36), " INPLINE   C 70  0 KEY       C 12  0");
}

TEST_F(ImportPhase, Screens) {
  WriteLists({"A"}, {"B"});
  CreateWorkTables(ctx, lists());
  EXPECT_EQ(ctx.screen.RowText(2).substr(11, 57),
            "\xba BBS List File Compare Utility -- Tessarvonik Software \xba");
  // The last message box drawn over the earlier ones on row 7, 39 wide.
  EXPECT_EQ(ctx.screen.RowText(7).substr(19, 41),
            "\xba Importing into your ALLFILE database. \xba");
  EXPECT_EQ(ctx.screen.RowText(0), std::string(80, '\xb0'));
}

TEST_F(ImportPhase, UnreadableListOffersRetry) {
  WriteLists({"A"}, {"B"});
  std::filesystem::remove("MY.TXT");
  std::filesystem::create_symlink("NOWHERE", "MY.TXT");
  rig.console.Type("N");
  EXPECT_EQ(test::QuitStatus([&] { CreateWorkTables(ctx, lists()); }), 1);
  ASSERT_EQ(rig.console.diagnostics().size(), 1u);
  EXPECT_EQ(rig.console.diagnostics()[0].find("CreateWorkTables("), 0u);
  EXPECT_NE(rig.console.diagnostics()[0].find(
                ")  open error MY.TXT: No such file or directory (2)  Retry? (Y/N)"),
            std::string::npos);
}

// Your list is read while the board's is; what goes wrong with either shows
// in the order of the two imports: the board's first, then yours once the
// board's import is done and your import's screen is up.
struct MissingList {
  const char* list;    // made a dangling link
  const char* box;     // row 7 when the question is asked
  long board_records;  // in TEMP1 by then
};

class ImportFailure : public ImportPhase, public testing::WithParamInterface<MissingList> {};

TEST_P(ImportFailure, ShowsInTheOrderOfTheImports) {
  const MissingList& c = GetParam();
  WriteLists({"A", "B"}, std::vector<std::string>(5000, "MINE.ZIP  a line of yours"));
  std::filesystem::remove(c.list);
  std::filesystem::create_symlink("NOWHERE", c.list);
  rig.console.Type("N");
  EXPECT_EQ(test::QuitStatus([&] { CreateWorkTables(ctx, lists()); }), 1);
  EXPECT_EQ(ctx.screen.RowText(7).substr(19, 41), c.box);
  EXPECT_EQ(lists().RecordCount(0), c.board_records);
  ASSERT_EQ(rig.console.diagnostics().size(), 1u);
  EXPECT_NE(rig.console.diagnostics()[0].find(std::string("open error ") + c.list),
            std::string::npos)
      << rig.console.diagnostics()[0];
}

INSTANTIATE_TEST_SUITE_P(
    EitherList, ImportFailure,
    testing::Values(MissingList{"MY.TXT", "\xba Importing into your ALLFILE database. \xba", 2},
                    MissingList{"BBS.TXT", "\xba Importing into BBS ALLFILE database.  \xba", 0}),
    [](const testing::TestParamInfo<MissingList>& info) {
      return info.index == 0 ? std::string("YourList") : std::string("BoardList");
    });

}  // namespace
}  // namespace quendral
