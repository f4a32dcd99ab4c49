#include "tables/workarea.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/phase_rig.h"
#include "support/quit_status.h"

namespace quendral {
namespace {

using test::TempDir;
using test::WriteFile;

// The work files of a run stopped at its report (a folder stands in the
// report's place and the retry is answered N), read through the work areas.
class StoppedRun : public test::PhaseTest {
 protected:
  void Stop(const std::vector<std::string>& bbs, const std::vector<std::string>& mine) {
    WriteLists(bbs, mine);
    std::filesystem::create_directory("QUENDRAL.TXT");
    rig.console.Type("N");
    ASSERT_EQ(test::QuitStatus([&] { RunPhases(); }), 1);
    ResetLists();  // the comparison's tables closed, as at the end of the program
  }
  // Opens TEMP1 with its index in area 1, TEMP2 with its own in area 2.
  void UseWorkFiles() {
    for (int area : {1, 2}) {
      db.SELECT(area);
      const std::string name = "TEMP" + std::to_string(area);
      ASSERT_TRUE(db.USE(name).ok()) << name;
      ASSERT_TRUE(db.SetIndex(name).ok()) << name;
    }
  }
  // The record numbers of the current area, from its first in its order.
  std::vector<long> Order() {
    std::vector<long> recnos;
    for (db.GoTop(); !db.EOF_(); db.SKIP()) recnos.push_back(db.RECNO());
    return recnos;
  }

  WorkAreas db{ctx.clock.Today()};
};

// The report's walk, made over the files left behind, finds what the
// report would have held: the lines of your list whose keys the board's
// index lacks, in key order.
TEST_F(StoppedRun, TablesAndIndexesGiveTheReportsLines) {
  Stop({"FOO.ZIP board", "BAR.ARC board", "  ZED.ZIP board"},
       {"zed.lzh mine", "NEW.ZIP mine", "FOO.ARJ mine", "ANEW.ZIP mine"});
  UseWorkFiles();
  EXPECT_EQ(db.Selected(), 2);
  EXPECT_EQ(db.LASTREC(), 4);
  std::vector<std::string> reported;
  for (db.GoTop(); !db.EOF_(); db.SKIP()) {
    db.SELECT(1);
    db.SEEK(db.Field(2, "KEY"));
    if (!db.FOUND()) reported.push_back(std::string(db.Field(2, "INPLINE").substr(0, 13)));
    db.SELECT(2);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"ANEW.ZIP mine", "NEW.ZIP mine "}));
  EXPECT_EQ(db.RECNO(), 5);  // past the last record
  EXPECT_EQ(db.Field("KEY"), std::string(12, ' '));
  db.SELECT(1);
  EXPECT_EQ(Order(), (std::vector<long>{2, 1, 3}));
  EXPECT_TRUE(db.status().ok());
  db.CloseAll();
  EXPECT_EQ(db.Selected(), 1);
  EXPECT_TRUE(db.EOF_());
  EXPECT_EQ(db.LASTREC(), 0);
}

// Without an index a walk goes in record order; with one, in key order,
// equal keys in record order; either way it stops at the ends.
TEST_F(StoppedRun, WalksInRecordOrIndexOrder) {
  Stop({"C.ZIP", "A.ZIP", "B.ZIP", "A.ARC"}, {"X.ZIP"});
  ASSERT_TRUE(db.USE("TEMP1").ok());
  EXPECT_EQ(Order(), (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(db.RECNO(), 5);
  db.SKIP();
  EXPECT_EQ(db.RECNO(), 5);
  db.SKIP(-10);
  EXPECT_EQ(db.RECNO(), 1);
  db.SKIP(2);
  EXPECT_EQ(db.Field("INPLINE").substr(0, 5), "B.ZIP");
  ASSERT_TRUE(db.SetIndex("TEMP1").ok());
  EXPECT_EQ(db.RECNO(), 2);  // the first in key order
  EXPECT_EQ(Order(), (std::vector<long>{2, 4, 3, 1}));
  db.GoTop();
  db.SKIP(-1);
  EXPECT_EQ(db.RECNO(), 2);
  db.SELECT(250);
  ASSERT_TRUE(db.USE("TEMP2").ok());  // an area of its own
  EXPECT_EQ(db.LASTREC(), 1);
  db.SELECT(1);
  EXPECT_EQ(db.LASTREC(), 4);
}

TEST_F(StoppedRun, SeekFindsTheFirstKeyStartingWithTheValue) {
  Stop({"FOOBAR.ZIP", "FOO.ZIP", "BAR.ZIP", "", "foo.arc", "\xb3 more"}, {"X.ZIP"});
  ASSERT_TRUE(db.USE("TEMP1").ok());
  ASSERT_TRUE(db.SetIndex("TEMP1").ok());
  struct Case {
    std::string value;
    bool found;
    long recno;  // 7: past the last record
  } cases[] = {
      {"FOO", true, 2},        {"FOO" + std::string(9, ' '), true, 2},
      {"FOOB", true, 1},       {"FOOBAR" + std::string(6, ' '), true, 1},
      {"FO", true, 2},         {"F", true, 2},
      {"FOOD", false, 7},      {"foo", false, 7},
      {"FOOBARBAZ", false, 7}, {std::string(12, ' '), true, 4},
      {"", true, 4},           {"BAR" + std::string(9, ' ') + "and more than the key", true, 3},
      {"\xb3", true, 6},       {"\xff", false, 7},
      {"A", false, 7},
  };
  // In order, out of order and repeated: the search may start anywhere.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      db.SEEK(c.value);
      EXPECT_EQ(db.FOUND(), c.found) << "'" << c.value << "'";
      EXPECT_EQ(db.RECNO(), c.recno) << "'" << c.value << "'";
      EXPECT_EQ(db.EOF_(), !c.found) << "'" << c.value << "'";
      if (!c.found) {
        EXPECT_EQ(db.Field("KEY"), std::string(12, ' '));
      }
    }
  }
  db.SEEK("FOO");
  db.SKIP();
  EXPECT_EQ(db.RECNO(), 5);  // the equal key, next in record order
}

// A file that is not there, or not of its kind, is a failure naming it.
TEST(WorkAreas, FailuresNameTheFile) {
  TempDir dir;
  WriteFile("BAD.DBF", "not a table");
  WorkAreas db({2026, 12, 22});
  struct Case {
    const char* name;
    FileStatus status;
    StatusCode code;
    const char* file;
  } cases[] = {
      {"missing table", db.USE("MISSING"), StatusCode::kOpenError, "MISSING.DBF"},
      {"not a table", db.USE("BAD"), StatusCode::kNotATable, "BAD.DBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.status.code, c.code) << c.name;
    EXPECT_EQ(c.status.file, c.file) << c.name;
  }
  EXPECT_TRUE(db.EOF_());
}

TEST(Erase, RemovesExactlyThatName) {
  TempDir dir;
  WriteFile("A.DBF", "x");
  WriteFile("B", "x");
  EXPECT_EQ(ERASE("a.dbf"), 0);
  EXPECT_TRUE(std::filesystem::exists("A.DBF"));
  EXPECT_EQ(ERASE("A.DBF"), 0);
  EXPECT_EQ(ERASE("MISSING.DBF"), 0) << "a name already gone is erased";
  EXPECT_FALSE(std::filesystem::exists("A.DBF"));
  EXPECT_TRUE(std::filesystem::exists("B"));
  std::filesystem::create_directory("DIR.DBF");
  EXPECT_EQ(ERASE("DIR.DBF"), EISDIR) << "a name that stays says why";
}

TEST(Erase, RemovesEachOfSeveralNamesAndNoOther) {
  TempDir dir;
  const char* const names[] = {"A.DBF", "MISSING.DBF", "B.NTX", "C.DBF", "D.NTX", "E.DBF", "F.DBF"};
  for (const char* name : names)
    if (std::string_view(name) != "MISSING.DBF" && std::string_view(name) != "F.DBF")
      WriteFile(name, std::string(100000, 'x'));
  WriteFile("KEEP.DBF", "x");
  WriteFile("c.dbf", "x");
  std::filesystem::create_directory("F.DBF");
  const std::vector<int> errors = ERASE(names);
  EXPECT_EQ(errors, (std::vector<int>{0, 0, 0, 0, 0, 0, EISDIR}));
  for (const char* name : names)
    if (std::string_view(name) != "F.DBF") {
      EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
  EXPECT_TRUE(std::filesystem::exists("KEEP.DBF"));
  EXPECT_TRUE(std::filesystem::exists("c.dbf"));
}

}  // namespace
}  // namespace quendral
