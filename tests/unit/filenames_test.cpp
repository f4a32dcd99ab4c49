/*
 * Checks how typed DOS-style names are turned into paths on a file system that tells upper from
 * lower case. One test covers the text-only step of adding an extension; the others create real
 * files and look them up by names in another case.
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

TEST(FileNames, DefaultExtension) {
  // Only a dot in the last path component counts as an extension, so "DIR.X/NAME" still gains one,
  // while the bare trailing dot of "TEMP1." blocks it.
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

  // A trailing dot means no extension, so "ALLFILES." finds "allfiles". Folders do not count as
  // existing files, though they are matched without regard to case on the way to one.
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

TEST(FileNames, ExactNameWinsOverOtherCase) {
  TempDir dir;
  // Both spellings must exist side by side, or the lookup would have no choice to make.
  WriteFile("QUENDRAL.TXT", "upper");
  WriteFile("quendral.txt", "lower");
  EXPECT_EQ(ResolvePath("QUENDRAL.TXT"), "QUENDRAL.TXT");
}

}  // namespace
}  // namespace quendral
