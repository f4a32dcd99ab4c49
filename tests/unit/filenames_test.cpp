/*
 * Checks how names become paths: adding a default extension, testing whether a typed name is an
 * existing file, and finding a name's real spelling on disk. Typed names follow loose rules
 * (leading blanks, backslashes, letter case, a final dot), while a given path gets letter-case
 * matching alone. The disk tests use relative names inside a TempDir, so it must exist before the
 * first WriteFile.
 */
#include "tables/filenames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/rig.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

using test::TempDir;
using test::WriteFile;

// A final dot counts as an extension, so "TEMP1." is left alone, while the dot in "DIR.X/NAME"
// belongs to the folder and .DBF is still added.
TEST(FileNames, DefaultExtension) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"TEMP1", "TEMP1.DBF"},
      {"TEMP1.", "TEMP1."},
      {"FILES.BBS", "FILES.BBS"},
      {"  LEAD", "LEAD.DBF"},
      {"..\\ALLFILE", "../ALLFILE.DBF"},
      {"DIR.X/NAME", "DIR.X/NAME.DBF"},
      {"VERYLONGFILENAME", "VERYLONGFILENAME.DBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.name, ".DBF"), c.expected) << c.name;
}

TEST(FileNames, ExistenceTestAndCaseMatching) {
  TempDir dir;
  WriteFile("allfiles", "x");
  WriteFile("Mixed.Txt", "x");
  WriteFile("A Very Long Name.list", "x");
  std::filesystem::create_directories(dir.path() / "sub" / "Lists");
  WriteFile("sub/Lists/board.lst", "x");
  std::filesystem::create_directory(dir.path() / "folder.d");

  // A final dot asks for a name without an extension: "ALLFILES." finds allfiles, but
  // "ALLFILES.TXT" does not. A folder gives false even when its name matches.
  struct Case {
    const char* typed;
    bool exists;
  } cases[] = {
      {"ALLFILES.", true},
      {"ALLFILES", true},
      {"  ALLFILES.", true},
      {"MIXED.TXT", true},
      {"mixed.txt", true},
      {"A VERY LONG NAME.LIST", true},
      {"SUB\\LISTS\\BOARD.LST", true},
      {"SUB/LISTS/BOARD.LST", true},
      {"MISSING.", false},
      {".", false},
      {"", false},
      {"FOLDER.D", false},
      {"SUB", false},
      {"ALLFILES.TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FILE_(c.typed), c.exists) << '"' << c.typed << '"';
  EXPECT_EQ(ResolvePath("SUB\\LISTS\\BOARD.LST"), "sub/Lists/board.lst");
  EXPECT_EQ(ResolvePath("NEW.TXT"), "NEW.TXT") << "a name that matches nothing stays as typed";
}

// A path given as it stands: nothing of the typed-name rules but the
// letter case, and that only where the path does not exist as given.
TEST(FileNames, GivenPathIsTakenAsItStands) {
  TempDir dir;
  WriteFile(" lead.txt", "x");
  WriteFile("a\\b.txt", "x");
  std::filesystem::create_directory(dir.path() / "Sub");
  WriteFile("Sub/list", "x");
  struct Case {
    const char* given;
    const char* path;
  } cases[] = {
      {" lead.txt", " lead.txt"}, {" LEAD.TXT", " lead.txt"}, {"a\\b.txt", "a\\b.txt"},
      {"A\\B.TXT", "a\\b.txt"},   {"SUB/LIST", "Sub/list"},   {"Sub/list.", "Sub/list."},
      {"missing", "missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveGivenPath(c.given), c.path) << '"' << c.given << '"';
}

TEST(FileNames, ExactNameWinsOverOtherCase) {
  // The two names differ in case alone, so the exact spelling has to win over a match that ignores
  // case.
  TempDir dir;
  WriteFile("QUENDRAL.TXT", "upper");
  WriteFile("quendral.txt", "lower");
  EXPECT_EQ(ResolvePath("QUENDRAL.TXT"), "QUENDRAL.TXT");
}

}  // namespace
}  // namespace quendral
