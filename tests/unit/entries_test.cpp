#include "run/entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendral {
namespace {

// The lines of the real lists (tests/data) are quoted as they stand; the
// rest are made up to reach one edge each.
TEST(Entries, Rule) {
  struct Case {
    std::string line;
    bool entry;
  };
  std::vector<Case> cases = {
      // 8.3 names at the start of a line, whatever follows.
      {"FOO.ZIP   12345 01-02-91  A tool", true},
      {"BEEHIVE.LST   123195 01-26-94* Listing of all Files on The BeeHive BBS.", true},
      {"NICZIPIC.ZIP  STORED OFF-LINE  A nice Plotted Picture.", true},
      {"README.TXT     123183  01-27-94  ", true},
      {"2all.zip  12/15/2010 06:34 PM  11258 Bytes", true},
      {"18E-SRC.LBR\tSource for 18e debug monitor", true},
      {"18E.LBR \tDebugger offers HD64180 support", true},
      {"foo.zip", true},  // alone on its line, as a list made with ls
      {"FOO.ZIP", true},
      {"A.B", true},
      {"ABCDEFGH.ZIP", true},
      {"FOO.ZI", true},
      {"FOO.ZIP in file area 1.", true},
      // A section title of CPMCD94.TXT that looks like an entry: taken.
      {"ZCPR3.3 Files", true},

      // Wide names at the start of a line, a tab after them.
      {"DATE+.LBR\tCP/M+ DATE.COM replacement", true},
      {"PCPI/UG.1Z1\tApplicard Newsletter #101 (#1)", true},
      {"INVENTORY.LBR\tTurbo Pascal inventory program", true},
      {"CPM271.168K\tC128 CP/M <--> CBM transfer program", true},
      {"HP+.LBR \tA calculator for programmers", true},
      {"DATE+.LBR  CP/M+ DATE.COM replacement", false},  // no tab
      {" DATE+.LBR\tindented", false},
      {"CP/M\tno extension", false},
      {"CPM LOADER\tC128 PRG converts to CP/M format", false},  // a blank in the name
      {"ABCDEFGHI.ZIP  nine characters", false},
      {"FOO.ZIPX  four in the extension", false},
      {"LONGNAMEX.ZIP", false},

      // Any name with a size and a date column after it, indented or not.
      {"I2COUNT          5808  07-13-94  ", true},
      {"INSULTS         8448 05-23-92  A collection of (witty?) insults", true},
      {"MYZ80102.ZIP    59392  07-23-102  2  Simeon Crans CP/M emulator", true},
      {" 2ALL.ZIP          11,449  07-22-92    00:00:00", true},
      {" BFDSLIST.ZIP      73,608  07-15-10    00:15:56", true},
      {"   INDENTED.ZIP 1 1/2/93", true},
      {" README  1,234  01-02-1993", true},
      {"VERYLONGNAME.TEXT\t1234\t01-02-93", true},
      {"I2COUNT  5808  07-13-94*", true},
      {"I2COUNT  5808  07-13-94\tafter a tab", true},
      {"I2COUNT  58a8  07-13-94", false},
      {"I2COUNT  ,5808  07-13-94", false},
      {"I2COUNT  5808  07-13", false},
      {"I2COUNT  5808  07-13/94", false},
      {"I2COUNT  5808  123-13-94", false},
      {"I2COUNT  5808  07-123-94", false},
      {"I2COUNT  5808  07-13-9", false},
      {"I2COUNT  5808  07-13-19945", false},
      {"I2COUNT  5808  07-13-94x", false},
      {"I2COUNT  5808  07.13.94", false},
      {"I2COUNT  5808", false},
      {"I2COUNT  5808 07", false},
      {"I2COUNT 07-13-94", false},  // a date without a size
      {"I2COUNT5808  07-13-94", false},
      {"README.  1234  01-02-93", false},  // a dot without an extension
      {"Disk 1 of 5 follows", false},

      // Indented lines that begin with a name: descriptions.
      {" FOGEX.ZIP in file area 1.", false},
      {"   4DECOMP.EXE v1.01", false},
      {"         4DECOMP.EXE v1.01 (8k) rel 19-May-99 [4DOS]", false},
      {"          VENDINFO.DIZ", false},
      {"                                 This 9/17/93 version is the last.", false},
      {"                               | characters to BASD", false},
      {"   FOO.ZIP  an indented line", false},
      {"\tFOO.ZIP", false},
      {"\tFOO.ZIP  1234  01-02-93", false},
      {"| continued description", false},
      {"|FOO.ZIP", false},

      // Headings of CPMCD94.TXT, BEEHIV9x.LST, GENIE89.LST and BFDSLIST.TXT.
      {"Name             Size    Date    Description", false},
      {"------------     ----    ----    -----", false},
      {"path: \\beehive\\basic", false},
      {"Basic Beehive files", false},
      {"SIG/M Volume 000", false},
      {"Front-end Mailer: Frondoor 2.02 (Non-commercial).", false},
      {"'Magic Names': FILES = BEEHIVE.ZIP (complete file listing).", false},
      {"> Total of 36 files (1699901 bytes) in this area", false},
      {"     Files marked with * following the FileDate are less than 30 days old.", false},
      {"      Phone: (02) 975-4982", false},
      {"    Library  1. ASM Utilities/Program Debug Tools", false},
      {" 01-NOV-1989", false},
      {"  Grand Total :     752       42,509,684", false},

      // Names without an extension and nothing after them to tell.
      {"README    a file without extension", false},
      {"README", false},
      {"README.", false},
      {"README. text", false},

      // What ends a name.
      {"FOO.ZIP\tdescription after a tab", true},
      {"FOO\t.ZIP", false},
      {"FOO.ZIP,", false},
      {"FOO.ZIP|", false},
      {"FOO.ZIP.BAK", false},
      {".ZIP", false},
      {"FOO ZIP", false},
      {"F\x84O.ZIP", false},
      {"FOO.\x81Z", false},
      {"FOO*.ZIP", false},
      {"FOO.Z*P", false},
      {std::string("FOO.ZIP\0", 8), false},
      {"", false},
      {std::string(70, ' '), false},
  };
  // Each name character, in the name and in the extension.
  for (char ch : std::string("!#$%&'()-@^_`{}~AZaz09")) {
    cases.push_back({std::string(1, ch) + "X.ZIP desc", true});
    cases.push_back({std::string("X.") + ch + " desc", true});
  }
  // + and / only in a wide name, which needs a tab or the columns.
  for (char ch : std::string("+/")) {
    cases.push_back({std::string(1, ch) + "X.ZIP", false});
    cases.push_back({std::string("X.Z") + ch, false});
    cases.push_back({std::string(1, ch) + "X.ZIP\tdesc", true});
    cases.push_back({std::string("X.Z") + ch + "\tdesc", true});
  }
  for (char ch : std::string("*,:;<=>?[]\\\"|")) {
    cases.push_back({std::string(1, ch) + "X.ZIP", false});
    cases.push_back({std::string("X.Z") + ch, false});
    cases.push_back({std::string(1, ch) + "X.ZIP\tdesc", false});
    cases.push_back({std::string(1, ch) + "X  1234  01-02-93", false});
  }
  // The program gives the rule a record: the line cut or padded with blanks
  // to 70 characters. Both forms get the same answer.
  constexpr size_t kRecordWidth = 70;
  for (const Case& c : cases) {
    EXPECT_EQ(IsEntry(c.line), c.entry) << "'" << c.line << "'";
    if (c.line.size() < kRecordWidth) {
      const std::string record = c.line + std::string(kRecordWidth - c.line.size(), ' ');
      EXPECT_EQ(IsEntry(record), c.entry) << "'" << c.line << "' padded to a record";
    }
  }
}

// The columns the formats for scripts give: size and date only where both
// stand after the name, the description without the blanks around it.
TEST(Entries, Columns) {
  const struct Case {
    const char* line;
    const char* name;
    const char* size;
    const char* date;
    const char* description;
  } cases[] = {
      {"FOO.ZIP    1,024  01-02-93  A tool   ", "FOO.ZIP", "1,024", "01-02-93", "A tool"},
      {" 2ALL.ZIP  11,449  07-22-92    00:00:00", "2ALL.ZIP", "11,449", "07-22-92", "00:00:00"},
      {"NEW.ARK  512  05-06-90* new", "NEW.ARK", "512", "05-06-90", "new"},
      {"I2COUNT  5808  07-13-94", "I2COUNT", "5808", "07-13-94", ""},
      {"FOO.ZIP  A tool, 1024 bytes", "FOO.ZIP", "", "", "A tool, 1024 bytes"},
      {"FOO.ZIP  1024  not a date", "FOO.ZIP", "", "", "1024  not a date"},
      {"DATE+.LBR\tA tool", "DATE+.LBR", "", "", "A tool"},
      {"   | a continuation", "|", "", "", "a continuation"},
      {"", "", "", "", ""},
      {"        ", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const EntryColumns columns = ColumnsOf(c.line);
    EXPECT_EQ(columns.name, c.name) << "'" << c.line << "'";
    EXPECT_EQ(columns.size, c.size) << "'" << c.line << "'";
    EXPECT_EQ(columns.date, c.date) << "'" << c.line << "'";
    EXPECT_EQ(columns.description, c.description) << "'" << c.line << "'";
  }
}

}  // namespace
}  // namespace quendral
