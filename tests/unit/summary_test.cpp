/*
 * Checks the one-line summary that SummaryLine builds from a ReportCounts, the entries-only
 * choice, the output name and a folder. The first test runs a table of counts and paths with a
 * fixed list name and no warnings; the second varies the list name, the warnings and the counts
 * per list. Both compare the whole string, so any change in wording or punctuation fails here.
 */
#include "run/summary.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

// The unit goes by the count it follows ("of 1 line", "of 3 lines"), never
// by the lines reported; the report's path is whole in any folder, / too.
TEST(SummaryLine, CountsUnitsAndPath) {
  const struct Case {
    long reported, out_of;
    bool entries_only;
    // Empty gives the default QUENDRAL.TXT and "-" standard output. A relative name is joined to
    // the folder with a single slash, whether or not the folder ends in one; an absolute name
    // leaves the folder out.
    const char* output;
    const char* folder;
    const char* line;
  } cases[] = {
      {1, 3, false, "", "/home/me", "1 of 3 lines of your list reported in /home/me/QUENDRAL.TXT"},
      {1, 1, false, "", "/home/me", "1 of 1 line of your list reported in /home/me/QUENDRAL.TXT"},
      {0, 1, false, "", "/home/me", "0 of 1 line of your list reported in /home/me/QUENDRAL.TXT"},
      {0, 0, false, "", "/home/me", "0 of 0 lines of your list reported in /home/me/QUENDRAL.TXT"},
      {1, 3, true, "", "/home/me", "1 of 3 entries of your list reported in /home/me/QUENDRAL.TXT"},
      {0, 1, true, "", "/home/me", "0 of 1 entry of your list reported in /home/me/QUENDRAL.TXT"},
      {2, 5, false, "", "/", "2 of 5 lines of your list reported in /QUENDRAL.TXT"},
      {2, 5, false, "OUT.TXT", "/", "2 of 5 lines of your list reported in /OUT.TXT"},
      {2, 5, false, "sub/OUT.TXT", "/home/me/",
       "2 of 5 lines of your list reported in /home/me/sub/OUT.TXT"},
      {2, 5, false, "/tmp/OUT.TXT", "/home/me",
       "2 of 5 lines of your list reported in /tmp/OUT.TXT"},
      {2, 5, false, "-", "/home/me", "2 of 5 lines of your list reported on standard output"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SummaryLine({c.reported, c.out_of, "your list", {}, {}}, c.entries_only, c.output,
                          c.folder),
              c.line);
}

// The list reported from is named as given, and each warning follows the
// line after "; ", wherever the report went.
TEST(SummaryLine, NamesTheListAndEndsWithTheWarnings) {
  const ReportCounts download{3, 7, "A.LST, B.LST", {}, {}};
  EXPECT_EQ(SummaryLine(download, false, "", "/m"),
            "3 of 7 lines of A.LST, B.LST reported in /m/QUENDRAL.TXT");
  // The last member splits the count by list: 1 + 2 makes the 3 reported. The split follows a
  // colon and comes ahead of the warnings.
  const ReportCounts by_board{3, 7, "A.LST, B.LST", {"a warning"}, {{1, "A.LST"}, {2, "B.LST"}}};
  EXPECT_EQ(SummaryLine(by_board, false, "-", "/m"),
            "3 of 7 lines of A.LST, B.LST reported on standard output: 1 from A.LST, 2 from "
            "B.LST; a warning");
  // With no split by list there is no colon part, and the warnings keep their order.
  const ReportCounts warned{
      0, 0, "your list", {"no file entries found in X.TXT: is it a file list?", "second"}, {}};
  EXPECT_EQ(SummaryLine(warned, true, "-", "/m"),
            "0 of 0 entries of your list reported on standard output; no file entries found in "
            "X.TXT: is it a file list?; second");
  EXPECT_EQ(SummaryLine(warned, true, "/r.txt", "/m"),
            "0 of 0 entries of your list reported in /r.txt; no file entries found in X.TXT: is "
            "it a file list?; second");
}

}  // namespace
}  // namespace quendral
