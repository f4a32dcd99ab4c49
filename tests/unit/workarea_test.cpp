#include "services/workarea.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "services/quit.h"
#include "support/rig.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::Rig;
using test::TempDir;
using test::WriteFile;

class WorkAreasTest : public ::testing::Test {
 protected:
  // A work table W (INPLINE 70, KEY 12) made the way the run makes it.
  void CreateWorkTable(const char* name) {
    db.CreateStructure("S");
    for (auto [field, length] : {std::pair{"INPLINE", 70}, std::pair{"KEY", 12}}) {
      db.AppendBlank();
      db.Store("FIELD_NAME", field);
      db.Store("FIELD_TYPE", "C");
      db.Store("FIELD_LEN", static_cast<double>(length));
      db.Store("FIELD_DEC", 0.0);
    }
    db.Close();
    db.CreateFrom(name, "S");
  }
  void AppendKeys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      db.AppendBlank();
      db.Store("KEY", key);
      db.Store("INPLINE", std::string("line of ") + key);
    }
  }
  // The record numbers of the current area in its order.
  std::vector<long> Order() {
    std::vector<long> recnos;
    for (db.GoTop(); !db.EOF_(); db.SKIP()) recnos.push_back(db.RECNO());
    return recnos;
  }
  // Runs `body`, which must end the program; returns the exit status.
  int QuitStatus(const std::function<void()>& body) {
    try {
      body();
    } catch (const QuitProgram& quit) {
      return quit.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  TempDir dir;
  Rig rig;
  WorkAreas& db = rig.ctx.tables;
};

TEST_F(WorkAreasTest, StructureTableDescribesTheNewTable) {
  CreateWorkTable("W");
  EXPECT_EQ(db.LASTREC(), 0);
  EXPECT_TRUE(db.EOF_());
  db.Close();

  IoStatus status;
  auto structure = Table::Open("S.DBF", {2026, 1, 1}, status);
  ASSERT_TRUE(structure);
  ASSERT_EQ(structure->fields().size(), 4u);
  const FieldDef& length = structure->fields()[2].def;
  EXPECT_EQ(length.name, "FIELD_LEN");
  EXPECT_EQ(length.type, 'N');
  EXPECT_EQ(length.length, 3);
  EXPECT_EQ(length.decimals, 0);
  EXPECT_EQ(std::string(structure->Record(1) + 1, 17), "INPLINE   C 70  0");

  auto work = Table::Open("W.DBF", {2026, 1, 1}, status);
  ASSERT_TRUE(work);
  ASSERT_EQ(work->fields().size(), 2u);
  EXPECT_EQ(work->fields()[0].def.name, "INPLINE");
  EXPECT_EQ(work->fields()[0].def.length, 70);
  EXPECT_EQ(work->fields()[1].def.name, "KEY");
  EXPECT_EQ(work->fields()[1].def.length, 12);
  EXPECT_EQ(work->RecordLength(), 83u);
}

TEST_F(WorkAreasTest, StoreCutsOrPads) {
  CreateWorkTable("W");
  db.AppendBlank();
  db.Store("KEY", "ABC");
  EXPECT_EQ(db.Field("KEY"), "ABC         ");
  db.Store("KEY", "VERYLONGNAME123");
  EXPECT_EQ(db.Field("KEY"), "VERYLONGNAME");
  db.Store("key", "");
  EXPECT_EQ(db.Field("Key"), std::string(12, ' '));
  db.Store("INPLINE", "   moved left");
  db.Store("INPLINE", db.Field("INPLINE").substr(3));  // a value out of the record itself
  EXPECT_EQ(db.Field("INPLINE"), "moved left" + std::string(60, ' '));
  db.Close();

  db.CreateStructure("N");
  db.AppendBlank();
  const std::pair<double, const char*> numbers[] = {{70, " 70"},   {0, "  0"},  {999, "999"},
                                                    {12.7, " 13"}, {-5, " -5"}, {1000, "***"}};
  for (auto [value, text] : numbers) {
    db.Store("FIELD_LEN", value);
    EXPECT_EQ(db.Field("FIELD_LEN"), text) << value;
  }
  db.Store("FIELD_DEC", 42.0);
  EXPECT_EQ(db.FieldNumber("FIELD_DEC"), 42);
}

TEST_F(WorkAreasTest, AreasHoldTheirOwnTables) {
  CreateWorkTable("ONE");
  AppendKeys({"A1", "A2"});
  db.SELECT(2);
  EXPECT_TRUE(db.EOF_());
  EXPECT_EQ(db.LASTREC(), 0);
  CreateWorkTable("TWO");
  AppendKeys({"B1"});
  db.SELECT(250);
  db.USE("ONE");  // sees what area 1 wrote
  EXPECT_EQ(db.Field("KEY"), "A1          ");
  EXPECT_EQ(db.Field(2, "KEY"), "B1          ");
  EXPECT_EQ(db.Field(1, "KEY"), "A2          ");
  db.CloseAll();
  EXPECT_EQ(db.Selected(), 1);
  EXPECT_TRUE(db.EOF_());

  db.USE("TWO");
  db.USE("ONE");  // closes TWO first
  EXPECT_EQ(db.LASTREC(), 2);
  db.Close();
  EXPECT_TRUE(db.EOF_());
}

TEST_F(WorkAreasTest, RecordOrderWalk) {
  CreateWorkTable("W");
  AppendKeys({"C", "A", "B"});
  db.GoTop();
  std::string seen;
  for (; !db.EOF_(); db.SKIP()) seen += db.Field("KEY").front();
  EXPECT_EQ(seen, "CAB");
  EXPECT_EQ(db.RECNO(), 4);
  EXPECT_EQ(db.Field("KEY"), std::string(12, ' '));  // past the end: blanks
  db.SKIP();
  EXPECT_EQ(db.RECNO(), 4);
  db.SKIP(-10);
  EXPECT_EQ(db.RECNO(), 1);
  db.SKIP(2);
  EXPECT_EQ(db.Field("KEY").front(), 'B');
}

TEST_F(WorkAreasTest, IndexOrderWalk) {
  CreateWorkTable("W");
  AppendKeys({"GAMMA", "ALPHA", "BETA", "ALPHA"});
  db.INDEX_ON("key", "W");
  EXPECT_TRUE(std::filesystem::exists("W.NTX"));
  EXPECT_EQ(db.RECNO(), 2);
  std::vector<long> order;
  for (db.GoTop(); !db.EOF_(); db.SKIP()) order.push_back(db.RECNO());
  EXPECT_EQ(order, (std::vector<long>{2, 4, 3, 1}));
  EXPECT_EQ(db.RECNO(), 5);
  // The index file opened again gives the same order.
  db.USE("W");
  db.SetIndex("W");
  order.clear();
  for (db.GoTop(); !db.EOF_(); db.SKIP()) {
    order.push_back(db.RECNO());
    EXPECT_EQ(db.Field("INPLINE").substr(8, 5), db.Field("KEY").substr(0, 5));
  }
  EXPECT_EQ(order, (std::vector<long>{2, 4, 3, 1}));
}

TEST_F(WorkAreasTest, SeekFindsTheFirstKeyStartingWithTheValue) {
  CreateWorkTable("W");
  AppendKeys({"FOOBAR", "FOO", "BAR", "", "FOO", "\xb3"});
  db.INDEX_ON("KEY", "W");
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

// The caller has found the file: the name rules of a typed name (default
// extension, leading blanks, '\\', letter case) are not applied again.
TEST_F(WorkAreasTest, ImportReadsThePathAsItStands) {
  WriteFile("LIST.TXT", "FROM LIST.TXT\r\n");
  WriteFile("LIST", "FROM LIST\r\nSECOND\r\n");
  WriteFile("  LIST.TXT", "BLANKS\r\n");
  WriteFile("A\\B", "BACKSLASH\r\n");
  CreateWorkTable("W");
  struct Case {
    const char* path;
    long records_after;
  } cases[] = {{"LIST", 2}, {"LIST.TXT", 3}, {"  LIST.TXT", 4}, {"A\\B", 5}};
  for (const Case& c : cases) {
    db.ImportText(c.path);
    EXPECT_EQ(db.LASTREC(), c.records_after) << c.path;
  }
  EXPECT_EQ(db.Field("INPLINE").substr(0, 9), "BACKSLASH");  // the last record made
  db.GoTop();
  EXPECT_EQ(db.Field("INPLINE").substr(0, 9), "FROM LIST");
}

TEST_F(WorkAreasTest, OpenErrorOffersRetryUntilNo) {
  std::filesystem::create_directory("W.DBF");
  rig.console.Type("xYn");
  const int line = __LINE__ + 1;
  EXPECT_EQ(QuitStatus([&] { db.CreateStructure("W"); }), 1);
  // The routine's name leads the message; called from a lambda here.
  const std::string where = "(" + std::to_string(line) + ")  ";
  const std::string what = "open error W.DBF: not a regular file";
  ASSERT_EQ(rig.console.diagnostics().size(), 2u);  // Y retried once
  const std::string& said = rig.console.diagnostics()[0];
  EXPECT_NE(said.find(where + what + "  Retry? (Y/N)"), std::string::npos) << said;
  const std::string row = rig.screen.RowText(0);
  const size_t end = row.find(what) + what.size();
  ASSERT_NE(row.find(where + what), std::string::npos) << row;
  EXPECT_EQ(row.substr(end, 65 - end), std::string(65 - end, ' '));
  EXPECT_EQ(row.substr(65, 12), "Retry? (Y/N)");
  // What a terminal shows once it is restored: the message the N answered.
  ASSERT_EQ(rig.console.failures().size(), 1u);
  EXPECT_EQ(rig.console.failures()[0] + "  Retry? (Y/N)", rig.console.diagnostics()[1]);
}

// Removes the obstacle when the question shows, as a user would before Y.
class Repair : public ScreenObserver {
 public:
  Repair(Screen& screen, std::filesystem::path obstacle) : screen_(screen), obstacle_(obstacle) {}
  void ScreenChanged() override {
    if (screen_.RowText(0).find("Retry? (Y/N)") != std::string::npos)
      std::filesystem::remove_all(obstacle_);
  }

 private:
  Screen& screen_;
  std::filesystem::path obstacle_;
};

TEST_F(WorkAreasTest, RetryAfterTheCauseIsGoneSucceeds) {
  const std::string before = rig.screen.RowText(0);
  std::filesystem::create_directory("W.DBF");
  Repair repair(rig.screen, "W.DBF");
  rig.screen.SetObserver(&repair);
  rig.console.Type("Y");
  CreateWorkTable("W");
  rig.screen.SetObserver(nullptr);
  EXPECT_EQ(rig.console.diagnostics().size(), 1u);
  EXPECT_EQ(rig.screen.RowText(0), before);  // row 0 put back
  EXPECT_TRUE(rig.console.failures().empty()) << "a failure mended is no failure";
  AppendKeys({"OK"});
  EXPECT_EQ(db.LASTREC(), 1);
}

TEST_F(WorkAreasTest, ALinkIsNeverWrittenThrough) {
  WriteFile("TARGET", "keep");
  std::filesystem::create_symlink("TARGET", "W.DBF");
  std::filesystem::create_symlink("TARGET", "W.NTX");
  rig.console.Type("N");
  EXPECT_EQ(QuitStatus([&] { db.CreateStructure("W"); }), 1);
  EXPECT_NE(
      rig.console.diagnostics().back().find(
          "open error W.DBF: Too many levels of symbolic links (" + std::to_string(ELOOP) + ")"),
      std::string::npos);
  std::filesystem::remove("W.DBF");
  CreateWorkTable("W");
  rig.console.Type("N");
  EXPECT_EQ(QuitStatus([&] { db.INDEX_ON("KEY", "W"); }), 1);
  EXPECT_NE(rig.console.diagnostics().back().find("open error W.NTX"), std::string::npos);
  EXPECT_EQ(ReadFile("TARGET"), "keep");
}

TEST_F(WorkAreasTest, OtherFailuresEndTheProgram) {
  CreateWorkTable("W");
  EXPECT_EQ(QuitStatus([&] { db.Store("NOPE", "x"); }), 1);
  EXPECT_NE(rig.console.diagnostics().back().find("field not found NOPE"), std::string::npos);
  EXPECT_EQ(QuitStatus([&] { db.Store("KEY", 5.0); }), 1);
  EXPECT_NE(rig.console.diagnostics().back().find("data type mismatch KEY"), std::string::npos);
  EXPECT_EQ(QuitStatus([&] { db.SEEK("X"); }), 1);
  db.Close();
  WriteFile("BAD.DBF", "not a table");
  EXPECT_EQ(QuitStatus([&] { db.USE("BAD"); }), 1);
  EXPECT_NE(rig.console.diagnostics().back().find("not a table file BAD.DBF"), std::string::npos);
  EXPECT_EQ(rig.console.keys_left(), 0u);  // none of these asked for a retry
  EXPECT_EQ(rig.console.failures(), rig.console.diagnostics()) << "each one ended the run";
}

// A device or FIFO in a work file's place is refused at once, never
// written to nor waited on; the user may mend it and retry.
TEST_F(WorkAreasTest, ASpecialFileIsAnOpenError) {
  ASSERT_EQ(::mkfifo("F.DBF", 0644), 0);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* file;
  } cases[] = {
      {"device as a new table", [&] { db.CreateStructure("/dev/null."); }, "/dev/null"},
      {"FIFO as a new table", [&] { db.CreateStructure("F"); }, "F.DBF"},
      {"FIFO as a table to open", [&] { db.USE("F"); }, "F.DBF"},
  };
  for (const Case& c : cases) {
    rig.console.Type("N");
    EXPECT_EQ(QuitStatus(c.call), 1) << c.name;
    ASSERT_FALSE(rig.console.diagnostics().empty()) << c.name;
    EXPECT_NE(rig.console.diagnostics().back().find(std::string("open error ") + c.file +
                                                    ": not a regular file  Retry? (Y/N)"),
              std::string::npos)
        << c.name << ": " << rig.console.diagnostics().back();
  }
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

// The display is brought up to date before each long pass, so a message
// written just before it is visible while the program works.
TEST_F(WorkAreasTest, DisplayIsFlushedBeforeEachPass) {
  CreateWorkTable("W");
  WriteFile("LIST.TXT", "B\r\nA\r\n");
  struct Step {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      {"import", [&] { db.ImportText("LIST.TXT"); }},
      {"walk from the first record", [&] { db.GoTop(); }},
      {"index build", [&] { db.INDEX_ON("INPLINE", "W"); }},
  };
  for (const Step& step : steps) {
    const int before = rig.console.flushes();
    step.run();
    EXPECT_GE(rig.console.flushes(), before + 1) << step.name;
  }
}

}  // namespace
}  // namespace quendral
