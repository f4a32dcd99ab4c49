#include "run/quendral.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "services/keys.h"
#include "support/quit_status.h"
#include "support/rig.h"
#include "support/tempdir.h"
#include "tables/filenames.h"

namespace quendral {
namespace {

using test::Cells;
using test::ReadFile;
using test::Rig;
using test::TempDir;
using test::WriteFile;

const char kQuestion[] = " Unable to access file(s) -- Try again? ";

// Runs the main procedure to its end and returns the exit status.
int RunToEnd(Rig& rig) {
  const int status = test::QuitStatus([&] { QUENDRAL(rig.ctx); });
  EXPECT_NE(status, test::kReturned) << "QUENDRAL returned";
  return status;
}

// The two lists share no entry, so a full run reports the one line of MINE.TXT. The directory
// member is built before the constructor body writes the files.
class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    WriteFile("ALLFILES", "FOO.ZIP  one\r\n");
    WriteFile("MINE.TXT", "BAR.ZIP  two\r\n");
  }
  TempDir dir;
};

TEST_F(RunTest, FirstScreenShowsBannerAndForm) {
  Rig rig;
  Screen first;
  // Copies the screen at each read until the copy has 176 in its corner, so later screens cannot
  // replace the form as it first appeared.
  rig.console.OnRead([&] {
    if (first.At(0, 0).ch != 176)
      first.RESTSCREEN(0, 0, 24, 79, rig.screen.SAVESCREEN(0, 0, 24, 79));
  });
  rig.console.Push(keys::kEsc);  // leaves the form with both names empty
  rig.console.Push('N');
  EXPECT_EQ(RunToEnd(rig), 0);

  EXPECT_EQ(first.At(0, 0).ch, 176);
  EXPECT_EQ(first.At(0, 0).attr, 0x1B) << "bright cyan on blue";
  EXPECT_EQ(Cells(first, 2, 12, 55), kBanner);
  EXPECT_EQ(first.At(1, 11).ch, 201);
  EXPECT_EQ(first.At(5, 16).ch, 201);
  EXPECT_EQ(first.At(8, 62).ch, 188);
  EXPECT_EQ(first.At(9, 63).attr, 3);
  EXPECT_EQ(Cells(first, 6, 18, 30), "BBS System's ALLFILE filename:");
  EXPECT_EQ(Cells(first, 7, 28, 20), "Your files filename:");
  EXPECT_EQ(Cells(first, 6, 49, 12), std::string(12, ' '));
  EXPECT_EQ(first.At(6, 49).attr, 0x30) << "the first field is current";
  EXPECT_EQ(Cells(first, 0, 0, 80), std::string(80, '\xB0')) << "status indicators off";
}

TEST_F(RunTest, MissingFileAsksAndNoClearsTheScreen) {
  Rig rig;
  std::string question;
  rig.console.OnRead([&] {
    // The question starts with a blank at column 20, and testing for an empty string keeps the
    // first one caught.
    if (question.empty() && rig.screen.At(11, 20).ch == ' ')
      question = Cells(rig.screen, 11, 20, 40);
  });
  rig.console.Type("allfiles\rnothere\r");
  rig.console.Push('N');
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_EQ(question, kQuestion);
  for (int row : {0, 11, 24}) EXPECT_EQ(Cells(rig.screen, row, 0, 80), std::string(80, '\xFF'));
  EXPECT_FALSE(FILE_("TEMP1.DBF"));
  EXPECT_FALSE(FILE_("QUENDRAL.TXT"));
}

// While the question asks, the top row names the files not found, in the
// top row's colour and cut to its 80 cells; the box is as before, and
// once it is answered the row is as it was.
TEST_F(RunTest, MissingNamesStandOnTheTopRowWhileTheQuestionAsks) {
  const std::string long_name(90, 'x');
  struct Case {
    const char* name;
    std::string typed;  // both names, each ended by Enter
    std::string top_row;
  } cases[] = {
      {"the board's list", "nothere\rmine.txt\r", "Unable to access file(s): NOTHERE"},
      {"your list", "allfiles\rmissing.txt\r", "Unable to access file(s): MISSING.TXT"},
      {"both", "nothere\rmissing.txt\r", "Unable to access file(s): NOTHERE  MISSING.TXT"},
      {"a long name, cut", "allfiles\r" + long_name + "\r",
       "Unable to access file(s): " + std::string(54, 'X')},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::string question, top_row, row_after;
    Attribute top_attr = 0;
    rig.console.OnRead([&] {
      if (question.empty() && rig.screen.At(11, 20).ch == ' ') {
        question = Cells(rig.screen, 11, 20, 40);
        top_row = rig.screen.RowText(0);
        top_attr = rig.screen.At(0, 79).attr;
      } else if (!question.empty() && row_after.empty()) {
        row_after = rig.screen.RowText(0);  // back at the form
      }
    });
    rig.console.Type(c.typed);
    rig.console.Push('Y');
    rig.console.Push(keys::kEsc);
    rig.console.Push('N');
    EXPECT_EQ(RunToEnd(rig), 0) << c.name;
    std::string wanted = c.top_row;
    wanted.resize(80, ' ');
    EXPECT_EQ(top_row, wanted) << c.name;
    EXPECT_EQ(top_attr, 0x1B) << c.name << ": the standard colour";
    EXPECT_EQ(question, kQuestion) << c.name;
    EXPECT_EQ(row_after, std::string(80, '\xB0')) << c.name << ": row 0 put back";
  }
}

TEST_F(RunTest, YesShowsEmptyFieldsAgainAndFarewellFollows) {
  Rig rig;
  std::vector<std::string> fields_seen;
  bool farewell = false;
  rig.console.OnRead([&] {
    if (rig.screen.cursor_row() == 6 && rig.screen.cursor_col() == 49)
      fields_seen.push_back(Cells(rig.screen, 6, 49, 12) + Cells(rig.screen, 7, 49, 12));
    farewell = farewell || Cells(rig.screen, 12, 24, 31) == " Thank you for using QUENDRAL! ";
  });
  rig.console.Type("nothere\rmine.txt\r");
  rig.console.Push('Y');
  rig.console.Type("allfiles\rmine.txt\r");
  EXPECT_EQ(RunToEnd(rig), 0);
  ASSERT_GE(fields_seen.size(), 2u);
  EXPECT_EQ(fields_seen.back(), std::string(24, ' ')) << "a new pass starts with empty fields";
  EXPECT_TRUE(farewell);
  EXPECT_EQ(rig.ctx.names.BBSFILE(), "ALLFILES.");
  EXPECT_EQ(rig.ctx.names.MYFILE(), "MINE.TXT");
}

TEST_F(RunTest, FarewellEndsAfterThreeSecondsWithoutAKey) {
  Rig rig;
  rig.console.Type("allfiles\rmine.txt\r");
  rig.console.Push('x', 10);  // only long after the farewell
  const double start = rig.clock.Seconds();
  EXPECT_EQ(RunToEnd(rig), 0);
  // The whole run takes 3 seconds on the fake clock, and the key due at 10 stays in the queue.
  EXPECT_DOUBLE_EQ(rig.clock.Seconds() - start, 3);
  EXPECT_EQ(rig.console.keys_left(), 1u);
  EXPECT_EQ(Cells(rig.screen, 12, 24, 31), " Thank you for using QUENDRAL! ");
  EXPECT_EQ(Cells(rig.screen, 2, 12, 55), kBanner);
}

TEST_F(RunTest, FarewellEndsAtAKey) {
  Rig rig;
  rig.console.Type("allfiles\rmine.txt\r");
  rig.console.Push('x', 1);
  const double start = rig.clock.Seconds();
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_DOUBLE_EQ(rig.clock.Seconds() - start, 1);
  EXPECT_EQ(rig.console.keys_left(), 0u);
}

TEST_F(RunTest, MonochromeUsesBlackAndWhite) {
  Rig rig(/*color=*/false);
  rig.console.Push(keys::kEsc);
  // The first Esc leaves the form with empty names, the second answers the question that follows.
  rig.console.Push(keys::kEsc);
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_EQ(rig.ctx.shared.NORMCOLOR, "W+/N,N/W");
  EXPECT_EQ(rig.screen.At(0, 0).attr, 0x0F);
}

TEST_F(RunTest, NameRules) {
  // A field takes 4096 bytes: a longer name loses what is typed after that.
  const std::string longest = std::string(4094, 'X') + ".T";
  struct Case {
    std::string typed;
    std::string name;
    std::string path;  // the file looked for
  } cases[] = {
      {"allfiles", "ALLFILES.", "ALLFILES"},
      {"mine.txt", "MINE.TXT", "MINE.TXT"},
      {"  mine.txt", "  MINE.TXT", "MINE.TXT"},
      {"", ".", "."},
      // Only the last part of the name counts for the dot.
      {"..\\mine", "..\\MINE.", "../MINE"},
      {"a.b/mine", "A.B/MINE.", "A.B/MINE"},
      {std::string(4094, 'x') + ".txt", longest, longest},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.console.Type(c.typed + "\r" + c.typed + "\r");
    rig.console.Push('N');
    RunToEnd(rig);
    const std::string shown = c.typed.substr(0, 40);
    EXPECT_EQ(rig.ctx.names.BBSFILE(), c.name) << shown;
    EXPECT_EQ(rig.ctx.names.MYFILE(), c.name) << shown;
    EXPECT_EQ(rig.ctx.names.boards.front().path, c.path) << shown;
    EXPECT_EQ(rig.ctx.names.mine.path, c.path) << shown;
  }
}

// A list that is one of the run's own files would be overwritten before it
// is read: the run says so, on stderr too, and Y gives the form again. The
// box holds a message of up to 60 bytes; a longer one asks in short.
TEST_F(RunTest, AListThatIsAWorkFileIsRefused) {
  struct Case {
    const char* name;  // the list's file, a name of the work file TEMP2.NTX
    const char* asked;
  };
  for (const Case& c :
       {Case{"TEMP2.NTX", "TEMP2.NTX is the same file as the work file TEMP2.NTX"},
        Case{"ABCDEFGHIJKL.TXT", "ABCDEFGHIJKL.TXT is the same file as the work file TEMP2.NTX"},
        Case{"ABCDEFGHIJKLM.TXT", "A list is a file QUENDRAL writes"}}) {
    TempDir dir;
    WriteFile("ALLFILES", "FOO.ZIP\r\n");
    WriteFile("MINE.TXT", "BAR.ZIP  kept\r\n");
    WriteFile("TEMP2.NTX", "BAR.ZIP  kept\r\n");
    if (std::string_view(c.name) != "TEMP2.NTX")
      std::filesystem::create_hard_link("TEMP2.NTX", c.name);
    Rig rig;
    std::string question;
    rig.console.OnRead([&] {
      const std::string row = Cells(rig.screen, 11, 0, 80);
      if (question.empty() && row.find("Try again?") != std::string::npos) question = row;
    });
    rig.console.Type("allfiles\r" + std::string(c.name) + "\r");
    rig.console.Push('Y');
    rig.console.Type("allfiles\rmine.txt\r");
    EXPECT_EQ(RunToEnd(rig), 0) << c.name;
    EXPECT_NE(question.find(" " + std::string(c.asked) + " -- Try again? "), std::string::npos)
        << c.name << ": " << question;
    ASSERT_FALSE(rig.console.diagnostics().empty()) << c.name;
    EXPECT_EQ(rig.console.diagnostics()[0],
              std::string(c.name) + " is the same file as the work file TEMP2.NTX")
        << c.name;
    EXPECT_EQ(rig.ctx.names.MYFILE(), "MINE.TXT") << c.name;
  }
}

// The report's listing line (the sixth line of text).
std::string ListingLine() {
  const std::string report = ReadFile("QUENDRAL.TXT");
  const size_t start = report.find(" Listing of files in ");
  // Gives an empty string when the title is absent, so a missing line shows up as a mismatch and
  // not as an exception from substr.
  return start == std::string::npos ? "" : report.substr(start, report.find('\r', start) - start);
}

void GiveNames(Rig& rig, std::string bbs, std::string mine) {
  rig.ctx.options.names_given = true;
  rig.ctx.options.bbs_lists = {std::move(bbs)};
  rig.ctx.options.my_list = std::move(mine);
}

TEST_F(RunTest, NamesFromTheCommandLineSkipTheForm) {
  Rig rig;
  GiveNames(rig, "allfiles", "mine.txt");
  bool form_seen = false;
  rig.console.OnRead([&] { form_seen = form_seen || Cells(rig.screen, 7, 28, 5) == "Your "; });
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_FALSE(form_seen);
  EXPECT_EQ(Cells(rig.screen, 12, 24, 31), " Thank you for using QUENDRAL! ");
  EXPECT_EQ(ListingLine(), " Listing of files in MINE.TXT that are not included in ALLFILES.");
  EXPECT_EQ(rig.console.summaries(),
            std::vector<std::string>{"1 of 1 line of your list reported in " +
                                     std::filesystem::current_path().string() +
                                     "/QUENDRAL.TXT; every line of your list reported: none of "
                                     "its files is in ALLFILES"});
}

TEST_F(RunTest, CommandLineNamesAreReadExactlyAsGiven) {
  // A long folder path, and two lists in it whose names differ in case only.
  std::string folder = "a folder with a name longer than twelve";
  // Twelve levels add 10 * 20 + 2 * 21 = 242 characters to the 39 of the first folder, far past
  // the 12 cells of a form field. The dots in the folder names must not count as the dot of the
  // last part.
  for (int i = 0; i < 12; ++i) folder += "/and.deeper folder " + std::to_string(i);
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/bbs", "ONLY.ZIP board\r\n");
  WriteFile(folder + "/my.lst", "MINE.ZIP lower\r\n");
  // Needs a file system that tells case apart; otherwise this overwrites my.lst and the checks
  // below fail.
  WriteFile(folder + "/MY.LST", "OTHER.ZIP upper\r\n");
  const std::string bbs = std::filesystem::absolute(folder + "/bbs").string();
  ASSERT_GT(bbs.size(), 200u);
  Rig rig;
  GiveNames(rig, bbs, folder + "/my.lst");
  EXPECT_EQ(RunToEnd(rig), 0);
  const std::string report = ReadFile("QUENDRAL.TXT");
  // The title shows the names in upper case, yet the file opened is the one given: my.lst and not
  // MY.LST.
  EXPECT_NE(report.find("MINE.ZIP lower"), std::string::npos) << report;
  EXPECT_EQ(report.find("OTHER.ZIP"), std::string::npos) << report;
  std::string held = folder;
  for (char& ch : held) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string bbs_held = bbs;
  for (char& ch : bbs_held) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(ListingLine(),
            " Listing of files in " + held + "/MY.LST that are not included in " + bbs_held + ".")
      << "a last part without a dot gets one, whatever dots the folders have";
}

// A blank at the start and a '\\' are part of a name from the command line,
// where the form would skip the one and read the other as '/'.
TEST_F(RunTest, CommandLineNamesKeepLeadingBlanksAndBackslashes) {
  std::filesystem::create_directory("A");
  WriteFile("A/B.TXT", "SLASH.ZIP the folder's file\r\n");
  WriteFile("A\\B.TXT", "BACKSLASH.ZIP the backslash's file\r\n");
  WriteFile("X.TXT", "PLAIN.ZIP no blank\r\n");
  WriteFile(" X.TXT", "BLANK.ZIP with the blank\r\n");
  struct Case {
    const char* given;
    const char* reported;  // the only line of the report
    const char* heading;   // the name in the listing line
  } cases[] = {
      {" X.TXT", "BLANK.ZIP with the blank", " X.TXT"},
      {"A\\B.TXT", "BACKSLASH.ZIP the backslash's file", "A\\B.TXT"},
      {"a\\b.txt", "BACKSLASH.ZIP the backslash's file", "A\\B.TXT"},
  };
  for (const Case& c : cases) {
    Rig rig;
    GiveNames(rig, "allfiles", c.given);
    EXPECT_EQ(RunToEnd(rig), 0) << c.given;
    const std::string report = ReadFile("QUENDRAL.TXT");
    EXPECT_EQ(report.substr(report.rfind("\r\n") + 2, std::strlen(c.reported)), c.reported)
        << c.given;
    EXPECT_EQ(ListingLine(), std::string(" Listing of files in ") + c.heading +
                                 " that are not included in ALLFILES.")
        << c.given;
  }
}

TEST_F(RunTest, MissingCommandLineNameAsksAndYesShowsTheForm) {
  Rig rig;
  GiveNames(rig, "nothere", "mine.txt");
  std::string question;
  std::vector<std::string> fields_seen;
  rig.console.OnRead([&] {
    if (question.empty() && rig.screen.At(11, 20).ch == ' ')
      question = Cells(rig.screen, 11, 20, 40);
    if (rig.screen.cursor_row() == 6 && rig.screen.cursor_col() == 49)
      fields_seen.push_back(Cells(rig.screen, 6, 49, 12) + Cells(rig.screen, 7, 49, 12));
  });
  rig.console.Push('Y');
  rig.console.Type("allfiles\rmine.txt\r");
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_EQ(question, kQuestion);
  EXPECT_EQ(rig.console.diagnostics(),
            std::vector<std::string>{"Unable to access file(s): nothere"})
      << "the form's names, after the retry, are not the script's";
  ASSERT_FALSE(fields_seen.empty());
  EXPECT_EQ(fields_seen.front(), std::string(24, ' '));
  EXPECT_EQ(ListingLine(), " Listing of files in MINE.TXT that are not included in ALLFILES.");

  Rig no;
  GiveNames(no, "allfiles", "nothere");
  no.console.Push('N');
  EXPECT_EQ(RunToEnd(no), 0);
  // This second run shares the directory with the first, so the missing TEMP1.DBF speaks for both.
  EXPECT_FALSE(FILE_("TEMP1.DBF"));
  EXPECT_EQ(no.console.diagnostics(),
            std::vector<std::string>{"Unable to access file(s): nothere"});
  EXPECT_TRUE(no.console.summaries().empty());
}

// A summary that a script cannot get (standard output on a full disk) is
// no success, and a run that failed leaves the old report as it was: the
// line is written before the new report is put in place.
TEST_F(RunTest, SummaryThatCannotBeWrittenEndsWithStatusOne) {
  WriteFile("QUENDRAL.TXT", "the old report");
  {
    Rig rig;
    GiveNames(rig, "allfiles", "mine.txt");
    rig.console.FailSummaries(ENOSPC);
    EXPECT_EQ(RunToEnd(rig), 1);
    EXPECT_EQ(ReadFile("QUENDRAL.TXT"), "the old report");
    ASSERT_EQ(rig.console.diagnostics().size(), 1u);
    const std::string& message = rig.console.diagnostics()[0];
    EXPECT_NE(message.find("  write error standard output: No space left on device (28)"),
              std::string::npos)
        << message;
  }
  // The finished report goes with the run's context, as at the program's end.
  EXPECT_EQ(ReadFile("QUENDRAL.TXT"), "the old report");
  EXPECT_FALSE(std::filesystem::exists("QUENDRAL.TXT.partial"));
}

TEST_F(RunTest, EntriesOnlyThroughTheForm) {
  WriteFile("MINE.TXT", "BAR.ZIP  two\r\n   BAZ.ZIP described\r\nmore text\r\n");
  Rig rig;
  rig.ctx.options.entries_only = true;
  rig.console.Type("allfiles\rmine.txt\r");
  EXPECT_EQ(RunToEnd(rig), 0);
  const std::string report = ReadFile("QUENDRAL.TXT");
  EXPECT_NE(report.find("\r\n File entries only: "), std::string::npos);
  EXPECT_EQ(report.substr(report.rfind("\r\n") + 2), "BAR.ZIP  two" + std::string(58, ' '));
  EXPECT_EQ(rig.console.summaries(),
            std::vector<std::string>{"1 of 1 entry of your list reported in " +
                                     std::filesystem::current_path().string() +
                                     "/QUENDRAL.TXT; every entry of your list reported: none of "
                                     "its files is in ALLFILES"});
}

// The form's last row, between the shades at its ends.
std::string FootRow(std::string direction, std::string matching) {
  std::string row = " Listing (F2): " + direction + "  Match (F3): " + matching;
  row.resize(71, ' ');
  return row;
}

// F3 in the form goes through the ways of matching, each shown on the
// form's last row, and back to the first; the run matches the way shown
// when the form ends, and says so in the heading.
TEST_F(RunTest, F3InTheFormGoesThroughTheWaysOfMatching) {
  WriteFile("ALLFILES", "LZED.HQP  1024  01-02-93  crunched\r\nMORE.ZIP  a description\r\n");
  WriteFile("MINE.TXT", "lzed.hlp\r\nmore.arc\r\n  an indented description\r\n");
  const struct Case {
    int presses;
    const char* matching;
    const char* summary;  // its start
    const char* note;     // the heading's last line
  } cases[] = {
      {0, "all lines", "1 of 3 lines", " Listing of files in "},
      {1, "entries only", "0 of 2 entries", " File entries only: "},
      {2, "exact names", "2 of 2 entries", " Exact names: "},
      {3, "twins", "0 of 2 entries", " Twins: "},
      {4, "all lines", "1 of 3 lines", " Listing of files in "},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::vector<std::string> rows;
    rig.console.OnRead([&] {
      if (rig.screen.At(7, 28).ch != 'Y') return;
      const std::string row = Cells(rig.screen, 23, 4, 71);
      if (rows.empty() || rows.back() != row) rows.push_back(row);
    });
    for (int press = 0; press < c.presses; ++press) rig.console.Push(keys::FunctionKey(3));
    rig.console.Type("allfiles\rmine.txt\r");
    EXPECT_EQ(RunToEnd(rig), 0);
    std::vector<std::string> wanted;
    for (int press = 0; press <= c.presses; ++press)
      wanted.push_back(FootRow("your files the board lacks",
                               std::vector<const char*>{"all lines", "entries only", "exact names",
                                                        "twins"}[press % 4]));
    EXPECT_EQ(rows, wanted) << c.matching;
    EXPECT_EQ(rows.back(), FootRow("your files the board lacks", c.matching));
    EXPECT_EQ(rig.console.summaries().at(0).substr(0, std::string(c.summary).size()), c.summary)
        << c.matching;
    // The heading ends with the line before the first empty line after
    // the listing line, or with the report.
    const std::string report = ReadFile("QUENDRAL.TXT");
    std::string heading = report.substr(0, report.find("\r\n\r\n", report.find(" Listing")));
    if (heading.ends_with("\r\n")) heading.resize(heading.size() - 2);
    EXPECT_EQ(heading.substr(heading.rfind("\r\n") + 2, std::string(c.note).size()), c.note)
        << c.matching;
  }
}

// With -c the form's last row names the files in common, whichever way F2
// would list.
TEST_F(RunTest, TheFormShowsFilesInCommon) {
  Rig rig;
  rig.ctx.options.common = true;
  rig.ctx.options.exact = rig.ctx.options.entries_only = true;
  std::string row;
  rig.console.OnRead([&] {
    if (row.empty() && rig.screen.At(7, 28).ch == 'Y') row = Cells(rig.screen, 23, 4, 71);
  });
  rig.console.Type("allfiles\rmine.txt\r");
  EXPECT_EQ(RunToEnd(rig), 0);
  EXPECT_EQ(row, FootRow("the files you both have   ", "exact names"));
}

// F2 in the form turns the listing round, and the form's last row says
// which way it lists; a second F2 turns it back. The run then lists the
// board's lines that your list lacks, and says whose lines it counted.
TEST_F(RunTest, F2InTheFormListsTheBoardsFilesYouLack) {
  WriteFile("ALLFILES", "FOO.ZIP  one\r\nBAR.ARC  also yours\r\n");
  const std::string yours_row = FootRow("your files the board lacks", "all lines");
  const std::string board_row = FootRow("the board's files you lack", "all lines");
  for (int presses : {1, 2}) {
    Rig rig;
    std::vector<std::string> rows;
    rig.console.OnRead([&] {
      if (rig.screen.At(7, 28).ch != 'Y') return;
      const std::string row = Cells(rig.screen, 23, 4, 71);
      if (rows.empty() || rows.back() != row) rows.push_back(row);
    });
    rig.console.Type("allf");
    for (int press = 0; press < presses; ++press) rig.console.Push(keys::FunctionKey(2));
    rig.console.Type("iles\rmine.txt\r");
    EXPECT_EQ(RunToEnd(rig), 0);
    const std::vector<std::string> wanted =
        presses == 1 ? std::vector<std::string>{yours_row, board_row}
                     : std::vector<std::string>{yours_row, board_row, yours_row};
    EXPECT_EQ(rows, wanted);
    const std::string report = ReadFile("QUENDRAL.TXT");
    const std::string summary = rig.console.summaries().at(0);
    if (presses == 1) {
      EXPECT_EQ(ListingLine(), " Listing of files in ALLFILES. that are not included in MINE.TXT");
      EXPECT_EQ(report.substr(report.rfind("\r\n") + 2), "FOO.ZIP  one" + std::string(58, ' '));
      EXPECT_EQ(summary.substr(0, 35), "1 of 2 lines of ALLFILES reported i");
    } else {
      EXPECT_EQ(ListingLine(), " Listing of files in MINE.TXT that are not included in ALLFILES.");
      EXPECT_EQ(summary.substr(0, 36), "0 of 1 line of your list reported in");
    }
  }
}

// Several boards from the command line: with -d each file once, from the
// first board that lists it, named after its line; without, the lines of
// yours that none of the boards lists. A board's name without an extension
// ends in its dot, after the first board as on it.
TEST_F(RunTest, SeveralBoards) {
  WriteFile("B1.LST", "SAME.ZIP  first board\r\nONE.ZIP\r\n");
  WriteFile("B2.LST", "SAME.ARC  second board\r\nTWO.ZIP\r\nFOO.ZIP\r\n");
  WriteFile("B3", "ZZZ.ZIP\r\n");
  WriteFile("MINE.TXT", "FOO.ZIP\r\nOWN.ZIP\r\nONE.LZH\r\n");
  for (bool download : {false, true}) {
    Rig rig;
    GiveNames(rig, "B1.LST", "MINE.TXT");
    rig.ctx.options.bbs_lists.push_back("b2.lst");
    rig.ctx.options.bbs_lists.push_back("B3");
    rig.ctx.options.download = download;
    EXPECT_EQ(RunToEnd(rig), 0);
    const std::string report = ReadFile("QUENDRAL.TXT");
    const std::string body = report.substr(report.find('\r', report.find(" Listing")) + 2);
    if (download) {
      EXPECT_EQ(ListingLine(),
                " Listing of files in B1.LST, B2.LST, B3. that are not included in MINE.TXT");
      EXPECT_EQ(body, "\r\nSAME.ZIP  first board  B1.LST\r\nTWO.ZIP  B2.LST\r\nZZZ.ZIP  B3.");
    } else {
      EXPECT_EQ(ListingLine(),
                " Listing of files in MINE.TXT that are not included in B1.LST, B2.LST, B3.");
      EXPECT_EQ(body, "\r\nOWN.ZIP" + std::string(63, ' '));
    }
  }
}

}  // namespace
}  // namespace quendral
