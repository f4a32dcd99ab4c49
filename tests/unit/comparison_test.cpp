#include "tables/comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cpu_limit.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

using test::TempDir;
using test::WriteFile;

constexpr CivilDate kToday{2026, 12, 22};

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A list of `count` lines, every third one's name also in the other list
// that ManyLines(count, 1) makes.
std::string ManyLines(int count, int side) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += (i % 3 == 0 ? "S" : side == 0 ? "B" : "U") + std::to_string(i) + ".ZIP  a line\r\n";
  return text;
}

class ComparisonTest : public ::testing::Test {
 protected:
  // A comparison of the lists L0.TXT, L1.TXT, ... with work files W0.DBF,
  // W0.NTX, ...; the reported lines are those of list `walk` whose keys
  // list `lookup` lacks.
  // With `entries`, only the entries of each list take part.
  std::unique_ptr<Comparison> Make(size_t lists, Difference difference = {},
                                   std::optional<EntryRule> entries = {}) {
    return std::make_unique<Comparison>(Jobs(lists), KeyRule::NameBeforeBlankOrDot(), entries,
                                        Layout(), difference, kToday, [this] { ++before_work; });
  }
  static std::vector<ListJob> Jobs(size_t lists) {
    std::vector<ListJob> jobs;
    for (size_t i = 0; i < lists; ++i) {
      const std::string n = std::to_string(i);
      jobs.push_back(
          {.lists = {"L" + n + ".TXT"}, .table = "W" + n + ".DBF", .index = "W" + n + ".NTX"});
    }
    return jobs;
  }
  static WorkLayout Layout() {
    return {.fields = {{"INPLINE", 'C', 70, 0}, {"KEY", 'C', 12, 0}},
            .line_field = "INPLINE",
            .key_field = "KEY",
            .expression = "key"};
  }
  static void Expect(const FileStatus& status) {
    EXPECT_TRUE(status.ok()) << status.status.what() << " " << status.file;
  }
  // Every step up to the indexes, each list's progress kept; the search
  // started on its own thread before the indexes are written (the other
  // tests leave it to ForEachUnmatched).
  void Prepare(Comparison& lists) {
    for (size_t i = 0; i < lists.size(); ++i) Expect(lists.CreateTable(i));
    lists.StartImports();
    for (size_t i = 0; i < lists.size(); ++i) Expect(lists.Import(i));
    progress.assign(lists.size(), {});
    for (size_t i = 0; i < lists.size(); ++i)
      Expect(lists.SortKeys(i, [&, i](double done) { progress[i].push_back(done); }));
    lists.StartSearch();
    for (size_t i = 0; i < lists.size(); ++i) Expect(lists.WriteIndex(i));
  }
  static std::vector<std::string> Unmatched(Comparison& lists) {
    std::vector<std::string> found;
    Expect(lists.ForEachUnmatched([&](uint32_t recno, std::string_view line) {
      found.push_back(std::to_string(recno) + " " + std::string(line.substr(0, line.find(' '))));
    }));
    return found;
  }

  TempDir dir;
  int before_work = 0;
  std::vector<std::vector<double>> progress;
};

TEST_F(ComparisonTest, ReportsTheLinesWhoseKeysTheOtherListLacks) {
  WriteFile("L0.TXT", Lines({"FOO.ARC", "bar.zip", "", "   IND.ZIP"}));
  WriteFile("L1.TXT", Lines({"ZED.ZIP", "FOO.ZIP", "  IND.LZH", "BAR", "NEW.ZIP", "NEW.ARJ"}));
  const std::unique_ptr<Comparison> lists = Make(2);
  Prepare(*lists);
  EXPECT_EQ(Unmatched(*lists), (std::vector<std::string>{"5 NEW.ZIP", "6 NEW.ARJ", "1 ZED.ZIP"}));
  EXPECT_EQ(lists->RecordCount(1), 6u);
  Expect(lists->Close());
  EXPECT_TRUE(std::filesystem::exists("W0.NTX") && std::filesystem::exists("W1.NTX"));
  // The key rule changed the stored line.
  IoStatus status;
  const std::unique_ptr<Table> table = Table::Open("W1.DBF", kToday, status);
  ASSERT_TRUE(table) << status.what();
  EXPECT_EQ(std::string(table->Record(3) + 1, 82), Pad("IND.LZH", 70) + Pad("IND", 12));
}

// A third list needs nothing of the engine but a third job.
TEST_F(ComparisonTest, AnyNumberOfLists) {
  WriteFile("L0.TXT", Lines({"A.ZIP", "C.ZIP"}));
  WriteFile("L1.TXT", Lines({"B.ZIP"}));
  WriteFile("L2.TXT", Lines({"D.ZIP", "C.ARC", "A.LZH", "E.ZIP"}));
  const std::unique_ptr<Comparison> lists = Make(3, {.walk = 2, .lookup = 0});
  Prepare(*lists);
  EXPECT_EQ(Unmatched(*lists), (std::vector<std::string>{"1 D.ZIP", "4 E.ZIP"}));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(std::filesystem::exists("W" + std::to_string(i) + ".NTX"));
}

// The read-during-import probe: a read of a list that its background
// import still fills waits for the import, so it sees the whole list and
// (under ThreadSanitizer) races with nothing.
TEST_F(ComparisonTest, AReadDuringTheImportWaitsForIt) {
  constexpr int kLines = 200000;
  WriteFile("L0.TXT", Lines({"A.ZIP"}));
  WriteFile("L1.TXT", ManyLines(kLines, 1));
  for (int probe = 0; probe < 3; ++probe) {
    const std::unique_ptr<Comparison> lists = Make(2);
    Expect(lists->CreateTable(0));
    Expect(lists->CreateTable(1));
    lists->StartImports();
    switch (probe) {
      case 0:
        EXPECT_EQ(lists->RecordCount(1), static_cast<uint32_t>(kLines));
        break;
      case 1:
        EXPECT_EQ(lists->PartCounts(1).at(0).records, static_cast<uint32_t>(kLines));
        break;
      default:
        EXPECT_EQ(lists->MarkedCount(1), 0u);
    }
    Expect(lists->Import(0));
    Expect(lists->Import(1));
    EXPECT_EQ(lists->RecordCount(1), static_cast<uint32_t>(kLines));
  }
}

// A line read while the search runs on its own thread waits for it: the
// search reads the walk list's table, whose window a read would move
// (under ThreadSanitizer, a race). The lines read and found are whole.
TEST_F(ComparisonTest, AReadDuringTheSearchWaitsForIt) {
  constexpr int kLines = 200000;
  WriteFile("L0.TXT", ManyLines(kLines, 0));
  WriteFile("L1.TXT", ManyLines(kLines, 1));
  const std::unique_ptr<Comparison> lists = Make(2);
  for (size_t i = 0; i < 2; ++i) Expect(lists->CreateTable(i));
  lists->StartImports();
  for (size_t i = 0; i < 2; ++i) Expect(lists->Import(i));
  for (size_t i = 0; i < 2; ++i) Expect(lists->SortKeys(i, [](double) {}));
  lists->StartSearch();
  EXPECT_EQ(lists->LineOf(1, kLines), Pad("U" + std::to_string(kLines - 1) + ".ZIP  a line", 70));
  EXPECT_EQ(lists->LineOf(1, 1), Pad("S0.ZIP  a line", 70));
  size_t found = 0;
  Expect(lists->ForEachUnmatched(
      [&](uint32_t, std::string_view line) { found += line.substr(0, 1) == "U"; }));
  EXPECT_EQ(found, static_cast<size_t>(kLines - (kLines + 2) / 3));
}

// Destroyed while its imports run: they stop, and nothing is left running.
// On one CPU the destructor comes before the background import has read
// much: one that was not told to stop would import every line first.
TEST_F(ComparisonTest, EndsWhileImporting) {
  constexpr uint32_t kLines = 300000;
  WriteFile("L0.TXT", Lines({"A.ZIP"}));
  WriteFile("L1.TXT", ManyLines(kLines, 1));
  {
    test::CpuLimit one_cpu(1);
    std::unique_ptr<Comparison> lists = Make(2);
    Expect(lists->CreateTable(0));
    Expect(lists->CreateTable(1));
    lists->StartImports();
    lists.reset();
  }
  IoStatus status;
  const std::unique_ptr<Table> table = Table::Open("W1.DBF", kToday, status);
  ASSERT_TRUE(table) << status.what();
  EXPECT_LT(table->RecordCount(), kLines / 2) << "the import went on to the end";
}

TEST_F(ComparisonTest, ProgressRisesToOneOncePerList) {
  WriteFile("L0.TXT", ManyLines(300000, 0));
  WriteFile("L1.TXT", "");
  const std::unique_ptr<Comparison> lists = Make(2);
  Prepare(*lists);
  ASSERT_FALSE(progress[0].empty());
  EXPECT_EQ(progress[0].back(), 1.0);
  for (size_t i = 1; i < progress[0].size(); ++i) {
    EXPECT_GT(progress[0][i - 1], 0.0);
    EXPECT_LE(progress[0][i - 1], progress[0][i]);
  }
  EXPECT_TRUE(progress[1].empty());  // no records, no bar
  EXPECT_EQ(Unmatched(*lists), std::vector<std::string>{});
}

// Which of the other list's lines are entries stays with their records.
TEST_F(ComparisonTest, MarksEachLineAsImported) {
  WriteFile("L0.TXT", Lines({"X.ZIP"}));
  WriteFile("L1.TXT", Lines({"KEEP.ZIP", "  skip.zip", "KEEP2.ZIP"}));
  const std::unique_ptr<Comparison> lists = Make(2, {}, EntryRule());
  Prepare(*lists);
  EXPECT_EQ(lists->MarkedCount(1), 2u);
  EXPECT_EQ(lists->PartCounts(1).at(0).marked, 2u);
  EXPECT_EQ(Unmatched(*lists), (std::vector<std::string>{"1 KEEP.ZIP", "3 KEEP2.ZIP"}));
}

// A list that cannot be opened is an open error naming it, for a retry;
// once the file is there the same step imports it, whether or not it was
// to be read in the background.
TEST_F(ComparisonTest, AMissingListIsAnOpenErrorUntilItIsThere) {
  for (size_t missing : {0, 1}) {
    WriteFile("L0.TXT", Lines({"A.ZIP"}));
    WriteFile("L1.TXT", Lines({"B.ZIP", "A.ARC"}));
    const std::string name = "L" + std::to_string(missing) + ".TXT";
    std::filesystem::rename(name, "AWAY");
    const std::unique_ptr<Comparison> lists = Make(2);
    Expect(lists->CreateTable(0));
    Expect(lists->CreateTable(1));
    lists->StartImports();
    if (missing == 1) Expect(lists->Import(0));
    const FileStatus status = lists->Import(missing);
    EXPECT_EQ(status.status.code, kOpenError) << name;
    EXPECT_EQ(status.file, name);
    std::filesystem::rename("AWAY", name);
    Expect(lists->Import(missing));
    if (missing == 0) Expect(lists->Import(1));
    for (size_t i = 0; i < 2; ++i) Expect(lists->SortKeys(i, [](double) {}));
    for (size_t i = 0; i < 2; ++i) Expect(lists->WriteIndex(i));
    EXPECT_EQ(Unmatched(*lists), (std::vector<std::string>{"1 B.ZIP"})) << name;
  }
}

// A list of several files, in the background or in the caller: one
// table, file after file, each file a part; of the lines of one key only
// the first part's that has it are reported. A part whose file is missing
// is an open error until it is there, the parts before it not read again.
TEST_F(ComparisonTest, AListOfSeveralFilesInParts) {
  for (size_t walk : {0, 1}) {
    WriteFile("L0.TXT", Lines({"A.ZIP", "C.ZIP"}));
    WriteFile("P1.TXT", Lines({"B.ZIP first", "A.LZH", "B.ZIP again"}));
    WriteFile("P2.TXT", Lines({"B.ARC later", "D.ZIP", "E.ZIP"}));
    WriteFile("P3.TXT", Lines({"E.LZH", "F.ZIP"}));
    std::filesystem::rename("P2.TXT", "AWAY");
    std::vector<ListJob> jobs = Jobs(2);
    jobs[walk].lists = {"P1.TXT", "P2.TXT", "P3.TXT"};
    jobs[1 - walk].lists = {"L0.TXT"};
    Comparison parts(std::move(jobs), KeyRule::NameBeforeBlankOrDot(), {}, Layout(),
                     {.walk = walk, .lookup = 1 - walk}, kToday);
    Expect(parts.CreateTable(0));
    Expect(parts.CreateTable(1));
    parts.StartImports();
    const FileStatus missing = parts.Import(0);
    if (walk == 0) {
      EXPECT_EQ(missing.file, "P2.TXT");
    } else {
      Expect(missing);
      EXPECT_EQ(parts.Import(1).file, "P2.TXT");
    }
    std::filesystem::rename("AWAY", "P2.TXT");
    Expect(parts.Import(walk));
    if (walk == 0) Expect(parts.Import(1));
    EXPECT_EQ(parts.RecordCount(walk), 8u) << "walk " << walk;
    EXPECT_EQ(parts.PartOf(walk, 3), 0u);
    EXPECT_EQ(parts.PartOf(walk, 4), 1u);
    EXPECT_EQ(parts.PartOf(walk, 8), 2u);
    const std::vector<Comparison::PartCount> counts = parts.PartCounts(walk);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1].records, 3u);
    for (size_t i = 0; i < 2; ++i) Expect(parts.SortKeys(i, [](double) {}));
    for (size_t i = 0; i < 2; ++i) Expect(parts.WriteIndex(i));
    EXPECT_EQ(Unmatched(parts),
              (std::vector<std::string>{"1 B.ZIP", "3 B.ZIP", "5 D.ZIP", "6 E.ZIP", "8 F.ZIP"}))
        << "walk " << walk;
  }
}

// With an entry rule only entries name files: the other lines neither
// hide a line of the other list nor are reported; an entry is keyed by
// its name wherever the list's layout has it.
TEST_F(ComparisonTest, OnlyEntriesCount) {
  WriteFile("L0.TXT", Lines({"HAVE.ZIP", "  NEW.ZIP is described here", "  HAVE2.ZIP too"}));
  WriteFile("L1.TXT",
            Lines({"NEW.ZIP", "  HAVE.ZIP described", "HAVE2.ARC", "OLD.ZIP", "  ZED.ZIP note"}));
  const std::unique_ptr<Comparison> only = Make(2, {}, EntryRule());
  Prepare(*only);
  EXPECT_EQ(Unmatched(*only), (std::vector<std::string>{"3 HAVE2.ARC", "1 NEW.ZIP", "4 OLD.ZIP"}));
}

TEST_F(ComparisonTest, AnEntryIsKeyedByItsName) {
  std::vector<std::string> catalogue;
  for (int n = 1; n <= 9; ++n)
    catalogue.push_back("C01.0" + std::to_string(n) + "   FILE" + std::to_string(n) +
                        ".ASM   8k  a tool");
  WriteFile("L0.TXT", Lines(catalogue));
  WriteFile("L1.TXT", Lines({"FILE1.ASM  8192  01-01-80", "FILE0.ASM  8192  01-01-80",
                             "-rw-r--r--  1 root root  1234 Apr 22 16:40 ./disk/FILE2.ASM"}));
  const std::unique_ptr<Comparison> lists = Make(2, {}, EntryRule());
  Prepare(*lists);
  EXPECT_EQ(Unmatched(*lists), (std::vector<std::string>{"2 FILE0.ASM"}));
  EXPECT_EQ(lists->MarkedCount(0), 9u);
}

TEST_F(ComparisonTest, AWorkFileThatCannotBeMadeNamesItself) {
  std::filesystem::create_directory("W1.DBF");
  const std::unique_ptr<Comparison> lists = Make(2);
  Expect(lists->CreateTable(0));
  const FileStatus status = lists->CreateTable(1);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.file, "W1.DBF");
}

// Each step that reads a whole list lets the caller show its screen first.
TEST_F(ComparisonTest, TheCallerIsToldBeforeEachLongStep) {
  WriteFile("L0.TXT", Lines({"A.ZIP"}));
  WriteFile("L1.TXT", Lines({"B.ZIP"}));
  const std::unique_ptr<Comparison> lists = Make(2);
  Prepare(*lists);
  EXPECT_EQ(before_work, 2 + 2 + 2);  // the imports, the sorts, the index files
}

}  // namespace
}  // namespace quendral
