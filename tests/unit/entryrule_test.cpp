#include "tables/entryrule.h"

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
      {"README.  1234  01-02-93", true},  // a trailing dot: the name README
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
      {"in2000.tar.gz  8230  04-03-94", true},  // more dots with a size and a date
      {"README-4.4.4  1944  04-10-94", true},
      {"FOO.ZIP.BAK\tdescription", false},
      {".ZIP", false},
      {".desc.txt  2002  04-22-94", true},  // a Unix dot file, with a size and a date
      {".desc.txt", false},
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
  // + / and ? only in a wide name, which needs a tab or the columns.
  for (char ch : std::string("+/?")) {
    cases.push_back({std::string(1, ch) + "X.ZIP", false});
    cases.push_back({std::string("X.Z") + ch, false});
    cases.push_back({std::string(1, ch) + "X.ZIP\tdesc", true});
    cases.push_back({std::string("X.Z") + ch + "\tdesc", true});
  }
  for (char ch : std::string("*,:;<=>[]\\\"|")) {
    cases.push_back({std::string(1, ch) + "X.ZIP", false});
    cases.push_back({std::string("X.Z") + ch, false});
    cases.push_back({std::string(1, ch) + "X.ZIP\tdesc", false});
    cases.push_back({std::string(1, ch) + "X  1234  01-02-93", false});
  }
  // The program gives the rule a record: the line cut or padded with blanks
  // to 70 characters. Both forms get the same answer.
  constexpr size_t kRecordWidth = 70;
  for (const Case& c : cases) {
    EXPECT_EQ(!EntryLayout().Name(c.line).empty(), c.entry) << "'" << c.line << "'";
    if (c.line.size() < kRecordWidth) {
      const std::string record = c.line + std::string(kRecordWidth - c.line.size(), ' ');
      EXPECT_EQ(!EntryLayout().Name(record).empty(), c.entry)
          << "'" << c.line << "' padded to a record";
    }
  }
}

// A list made of `line` and `more` lines like it (the same, a number in
// them changed), as a list's layout is read from its first lines.
std::string ListOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Each layout, read from a list's lines, and the name each kind of line
// gives in it (empty: no entry). The lines are quoted from the real lists.
TEST(Entries, Layouts) {
  const std::string catalogue = ListOf({
      "C01      -CATALOG.001   3k   Contents of CP/M Users Group Volume 1",
      "C01      VOLUME1.DOC    3k   Comments on certain Volume 1 programs",
      "C01.01   ASSIGN.ASM     8k   I/O byte asign. Use with VBIOS31",
      "C01.02   CASDSK.ASM     2k   Cassette to disk transfer",
      "C01.03   COPY.ASM       9k   Copy system, data or whole diskette",
      "C88.44A  ZAP.COM        4k   A patch",
  });
  const std::string listing = ListOf({
      "total 500",
      "-rw-r--r--    1 volkerdi    16010 Apr 22 01:01 00index.txt",
      "-rw-rw-r--    1 volkerdi    20286 Apr 22 16:40 CHECKSUMS",
      "-rw-r--r--    1 volkerdi    38548 Apr 22 16:38 FILE_LIST",
      "drwxrwxr-x    2 volkerdi      512 Mar 30 03:33 iv3",
      "-rw-r--r--  1 root root  1234 Apr 22  1994 ./a2/bin.tgz",
      "-rw-r--r--  1 root root  1234 Apr 22 16:40 README",
  });
  const std::string text_column = ListOf({
      "README.TXT    ",
      "3-DIM.MWB     ",
      "64X32I.BEE    RunM's at 900H - sets 64 by 32 CRT",
      "IN4.BEE       RunM at 900H, lets you swap",
      "LISSAJOU.MWB  Plots Lissajous figures",
      "NOMINATE.MWB  A name generating program.",
      "MUSIC.MWB     Music",
  });
  const std::string dashed = ListOf({
      "----",
      "ZIPP.LBR - GENERAL CP/M",
      "   Many public domain utilities exist",
      "----",
      "ARUNZ.LBR - ZCPR3",
      "----",
      "LSH.LBR - ZCPR3",
      "----",
      "ZFILER.LBR - ZCPR3",
      "----",
      "SALIAS.LBR - ZCPR3",
  });
  // Catalogue numbers, and after them names at no one column.
  const std::string unaligned = ListOf({
      "C01 -CATALOG.001 3k Contents of CP/M Users Group Volume 1",
      "C01  VOLUME1.DOC 3k Comments on certain Volume 1 programs",
      "C01.01   ASSIGN.ASM 8k I/O byte asign. Use with VBIOS31",
      "C01.02 CASDSK.ASM 2k Cassette to disk transfer",
      "C01.03      COPY.ASM 9k Copy system, data or whole diskette",
      "C88.44A    ZAP.COM 4k A patch",
  });
  const std::string directory = ListOf({
      "0MYZ-001.DIR 327r : ENSOFT  .COM  25r : POE-1-89.LBR 280r : TINYTOON.LBR 447r",
      "ADIR25  .LBR 106r : ENTRPRIS.TRK 131r : POE-2-89.ARC  73r : TLZH11  .LBR 469r",
      "ADMIN   .TXT  14r : ERRATA  .WS4  24r : POE-3-89.ARK 103r : TPA3    .LBR  13r",
      "ADVENT  .LBR 501r : ERROR23A.COM  20r : POE-4-89.ARK  49r : TPIO22  .LBR 400r",
      "CCPM90  .JAN  25r : MEX-SET2.DYC  47r : RGEMS-91.JUN  62r : Z3HELP06.LBR 308r",
  });
  struct Case {
    const char* layout;
    const std::string* list;
    std::string line;
    std::string name;
  } cases[] = {
      {"catalogue", &catalogue, "C01.01   ASSIGN.ASM     8k   I/O byte asign.", "ASSIGN.ASM"},
      {"catalogue", &catalogue, "C01      -CATALOG.001   3k   Contents", "-CATALOG.001"},
      {"catalogue", &catalogue, "C88.44A  ZAP.COM        4k   A patch", "ZAP.COM"},
      {"catalogue", &catalogue, "S01      READTHIS.      1k   no extension", "READTHIS"},
      {"catalogue", &catalogue, "         continued description", ""},
      {"catalogue", &catalogue, "ASSIGN.ASM  8k  a name first", ""},
      {"long listing", &listing, "-rw-r--r--    1 volkerdi    16010 Apr 22 01:01 00index.txt",
       "00index.txt"},
      {"long listing", &listing, "-rw-r--r--  1 root root  1234 Apr 22  1994 ./a2/bin.tgz",
       "bin.tgz"},
      {"long listing", &listing, "-rw-r--r--  1 root root  1234 Apr 22 16:40 RS232TS2", "RS232TS2"},
      {"long listing", &listing, "drwxrwxr-x    2 volkerdi      512 Mar 30 03:33 iv3", ""},
      {"long listing", &listing, "total 500", ""},
      {"long listing", &listing, "./a2:", ""},
      {"long listing", &listing, "lrwxrwxrwx  1 root root  4 Apr 22 16:40 a -> b", ""},
      {"long listing", &listing, "README.TXT  1234  01-01-94  a first-column line", ""},
      {"text column", &text_column, "INSULTS.      A collection of (witty?) insults", "INSULTS"},
      {"text column", &text_column, "FIDO         FIDO Network", ""},  // one short of the column
      {"text column", &text_column, "RS232TS2      reads the status byte", "RS232TS2"},
      {"text column", &text_column, "Z3TIPS??.LBR  tips", "Z3TIPS??.LBR"},
      {"text column", &text_column, "PCPMX+30.LBR", "PCPMX+30.LBR"},
      {"text column", &text_column, "Basic Beehive files", ""},
      // A heading whose words stand where the names and texts do is taken.
      {"text column", &text_column, "Name          Description", "Name"},
      {"text column", &text_column, "              A description under its entry", ""},
      {"dashed", &dashed, "MIDI/1.LBR - GENERAL CP/M", "MIDI/1.LBR"},
      {"dashed", &dashed, "168OFFER - GENERAL CP/M", "168OFFER"},
      {"dashed", &dashed, "Z3TIPS??.LBR - ZCPR3", "Z3TIPS??.LBR"},
      {"dashed", &dashed, "   RS232TS2 - an indented description", ""},
      {"dashed", &dashed, "Version 1.1 - bugs fixed", ""},
      {"dashed", &dashed, "----", ""},
      {"first column", nullptr, "INSULTS.      A collection", ""},
      {"first column", nullptr, "MIDI/1.LBR - GENERAL CP/M", ""},
      {"first column", nullptr, "FOO.ZIP  A tool", "FOO.ZIP"},
      // A library's member as NameLines writes it, in any layout.
      {"first column", nullptr, "\t  ADIR25.COM  2048  01-02-93", ""},
      {"first column", nullptr, "\tADIR25.COM  2048  01-02-93", ""},
      {"no name column", &unaligned, "C01.01   ASSIGN.ASM 8k I/O byte asign.", ""},
      {"no name column", &unaligned, "ASSIGN.ASM 8k I/O byte asign.", ""},
      // A several-names list's lines as NameLines writes them.
      {"several names", &directory, "ADIR25.LBR 106r", "ADIR25.LBR"},
      {"several names", &directory, "PBBS-50.LBR 1760r", "PBBS-50.LBR"},
      {"several names", &directory, "-03MAR87 0r", "-03MAR87"},
      {"several names", &directory, "PERILS.(1) 48r", "PERILS.(1)"},
      {"several names", &directory, "\tADIR25  .CRC   2r : ADIR25  .DZC  32r", ""},  // members
      {"several names", &directory, "\tADIR25IN.CZM  30r", ""},
      {"several names", &directory, "Library directory for B0:ADIR25  .LBR  16k", ""},
      {"several names", &directory, "         Drive B0 [MYZ]        Files: 275/7800k", ""},
      {"several names", &directory, "There are 1474 member files in 157 library(s)", ""},
      {"several names", &directory, "ADIR25.LBR 106 records", ""},
  };
  for (const Case& c : cases) {
    const EntryLayout layout = c.list ? EntryLayout::Read(*c.list) : EntryLayout();
    EXPECT_EQ(layout.Name(c.line), c.name) << c.layout << ": '" << c.line << "'";
  }
  EXPECT_EQ(EntryLayout::Read(catalogue).kind(), EntryLayout::Kind::kCatalogue);
  EXPECT_EQ(EntryLayout::Read(listing).kind(), EntryLayout::Kind::kLongListing);
  EXPECT_EQ(EntryLayout::Read(text_column).kind(), EntryLayout::Kind::kFirstColumn);
  EXPECT_EQ(EntryLayout::Read(directory).kind(), EntryLayout::Kind::kSeveralNames);
  EXPECT_EQ(EntryLayout::Read(text_column).problem(), "");
  EXPECT_EQ(EntryLayout::Read(directory).problem(), "");
  EXPECT_EQ(EntryLayout::Read(unaligned).problem(), "no name column found");
}

// A several-names list rewritten a name a line, fed whole and a byte at a
// time: the lines of ZN12DIR.DIR and the edges of a line's end.
TEST(Entries, NameLines) {
  const EntryLayout directory = EntryLayout::Read(ListOf({
      "0MYZ-001.DIR 327r : ENSOFT  .COM  25r : POE-1-89.LBR 280r : TINYTOON.LBR 447r",
      "ADIR25  .LBR 106r : ENTRPRIS.TRK 131r : POE-2-89.ARC  73r : TLZH11  .LBR 469r",
      "ADMIN   .TXT  14r : ERRATA  .WS4  24r : POE-3-89.ARK 103r : TPA3    .LBR  13r",
      "ADVENT  .LBR 501r : ERROR23A.COM  20r : POE-4-89.ARK  49r : TPIO22  .LBR 400r",
      "CCPM90  .JAN  25r : MEX-SET2.DYC  47r : RGEMS-91.JUN  62r : Z3HELP06.LBR 308r",
  }));
  // Names in the first column, and a library's members under a heading.
  const EntryLayout listed = EntryLayout::Read(ListOf({
      "ADIR25.LBR    16384  01-02-93  A directory program",
      "Library directory for B0:ADIR25.LBR",
      "  ADIR25.COM  2048  01-02-93",
      "",
      "ZIPP.LBR      1234  01-02-93  Another",
  }));
  const struct Case {
    const char* about;
    const EntryLayout* layout;
    std::string text;
    std::string lines;
  } cases[] = {
      {"four columns, padding taken out", &directory,
       "ADIR25  .LBR 106r : ENTRPRIS.TRK 131r : POE-2-89.ARC  73r : TLZH11  .LBR 469r\r\n",
       "ADIR25.LBR 106r\r\nENTRPRIS.TRK 131r\r\nPOE-2-89.ARC 73r\r\nTLZH11.LBR 469r\r\n"},
      {"a size against the extension, a last column left empty", &directory,
       "PBBS-50 .LBR1760r : TIME    .WS   65r : \r\n", "PBBS-50.LBR 1760r\r\nTIME.WS 65r\r\n"},
      {"a trailing dot", &directory, "-03MAR87.      0r : 16-24K  .PAT   4r\n",
       "-03MAR87 0r\r\n16-24K.PAT 4r\n"},
      {"members up to a blank line, after a tab", &directory,
       "Library directory for B0:ADIR25  .LBR  16k\r\nADIR25  .CRC   2r : ADIR25  .DZC  "
       "32r\r\nADIR25IN.CZM  30r\r\n\r\nEDIT    .LBR 124r\r\n",
       "Library directory for B0:ADIR25  .LBR  16k\r\n\tADIR25  .CRC   2r : ADIR25  .DZC  "
       "32r\r\n\tADIR25IN.CZM  30r\r\n\r\nEDIT.LBR 124r\r\n"},
      {"an archive's members, up to a line that is no directory line", &directory,
       "Archive directory for B0:C-MAY88 .ARK  40k\r\nBASIC   .WS   35r : CCP/M-05.88   "
       "38r\r\nThere are 1474 member files\r\n",
       "Archive directory for B0:C-MAY88 .ARK  40k\r\n\tBASIC   .WS   35r : CCP/M-05.88   "
       "38r\r\nThere are 1474 member files\r\n"},
      {"other lines kept, LF CR one line end, no end at the last", &directory,
       "         Drive B0 [MYZ]\n\rHOW     .WS   10r\x1a\x1a",
       "         Drive B0 [MYZ]\n\rHOW.WS 10r\x1a\x1a"},
      {"the last line without its end", &directory, "HOW     .WS   10r", "HOW.WS 10r"},
      {"members in a list of names in the first column, up to a blank line", &listed,
       "ADIR25.LBR  16384  01-02-93\r\nLibrary directory for B0:ADIR25.LBR\r\n  ADIR25.COM  "
       "2048  01-02-93\r\nADIR25.DOC  512  01-02-93\r\n   \r\nZIPP.LBR  1234  01-02-93\r\n",
       "ADIR25.LBR  16384  01-02-93\r\nLibrary directory for B0:ADIR25.LBR\r\n\t  ADIR25.COM  "
       "2048  01-02-93\r\n\tADIR25.DOC  512  01-02-93\r\n   \r\nZIPP.LBR  1234  01-02-93\r\n"},
  };
  for (const Case& c : cases) {
    NameLines whole(*c.layout);
    std::string lines;
    whole.Take(c.text, lines);
    whole.Finish(lines);
    EXPECT_EQ(lines, c.lines) << c.about;
    NameLines bytes(*c.layout);
    lines.clear();
    for (const char ch : c.text) bytes.Take({&ch, 1}, lines);
    bytes.Finish(lines);
    EXPECT_EQ(lines, c.lines) << c.about << ", a byte at a time";
  }
}

// The columns the formats for scripts give: the name the layout reads, size
// and date only where both stand after the name (in a long listing, before
// it), the description without the blanks around it.
TEST(Entries, Columns) {
  const EntryLayout catalogue = EntryLayout::Read(ListOf({
      "C01      -CATALOG.001   3k   Contents of CP/M Users Group Volume 1",
      "C01.01   ASSIGN.ASM     8k   I/O byte asign. Use with VBIOS31",
      "C01.02   CASDSK.ASM     2k   Cassette to disk transfer",
      "C01.03   COPY.ASM       9k   Copy system, data or whole diskette",
      "C88.44A  ZAP.COM        4k   A patch",
  }));
  const EntryLayout listing = EntryLayout::Read(ListOf({
      "-rw-r--r--    1 volkerdi    16010 Apr 22 01:01 00index.txt",
      "-rw-rw-r--    1 volkerdi    20286 Apr 22 16:40 CHECKSUMS",
      "-rw-r--r--    1 volkerdi    38548 Apr 22 16:38 FILE_LIST",
      "-rw-r--r--  1 root root  1234 Apr 22  1994 ./a2/bin.tgz",
      "-rw-r--r--  1 root root  1234 Apr 22 16:40 README",
  }));
  const EntryLayout first_column;
  const struct Case {
    const EntryLayout* layout;
    const char* line;
    const char* name;
    const char* size;
    const char* date;
    const char* description;
  } cases[] = {
      {&first_column, "FOO.ZIP    1,024  01-02-93  A tool   ", "FOO.ZIP", "1,024", "01-02-93",
       "A tool"},
      {&first_column, " 2ALL.ZIP  11,449  07-22-92    00:00:00", "2ALL.ZIP", "11,449", "07-22-92",
       "00:00:00"},
      {&first_column, "NEW.ARK  512  05-06-90* new", "NEW.ARK", "512", "05-06-90", "new"},
      {&first_column, "I2COUNT  5808  07-13-94", "I2COUNT", "5808", "07-13-94", ""},
      {&first_column, "README.  5808  07-13-94  no extension", "README", "5808", "07-13-94",
       "no extension"},
      {&first_column, "FOO.ZIP  A tool, 1024 bytes", "FOO.ZIP", "", "", "A tool, 1024 bytes"},
      {&first_column, "FOO.ZIP  1024  not a date", "FOO.ZIP", "", "", "1024  not a date"},
      {&first_column, "DATE+.LBR\tA tool", "DATE+.LBR", "", "", "A tool"},
      // Lines that are no entries, reported where every line takes part.
      {&first_column, "   | a continuation", "|", "", "", "a continuation"},
      {&first_column, "Uploads area", "Uploads", "", "", "area"},
      {&first_column, "", "", "", "", ""},
      {&first_column, "        ", "", "", "", ""},
      {&catalogue, "C01.01   ASSIGN.ASM     8k   I/O byte asign.", "ASSIGN.ASM", "", "",
       "8k   I/O byte asign."},
      {&catalogue, "C88.44A  ZAP.COM        4k   A patch", "ZAP.COM", "", "", "4k   A patch"},
      {&catalogue, "Volume 1", "Volume", "", "", "1"},
      {&listing, "-rw-r--r--    1 volkerdi    16010 Apr 22 01:01 00index.txt", "00index.txt",
       "16010", "Apr 22 01:01", ""},
      {&listing, "-rw-r--r--  1 root root  1234 Apr 22  1994 ./a2/bin.tgz", "bin.tgz", "1234",
       "Apr 22  1994", ""},
      {&listing, "total 500", "total", "", "", "500"},
  };
  for (const Case& c : cases) {
    const EntryColumns columns = c.layout->Columns(c.line);
    EXPECT_EQ(columns.name, c.name) << "'" << c.line << "'";
    EXPECT_EQ(columns.size, c.size) << "'" << c.line << "'";
    EXPECT_EQ(columns.date, c.date) << "'" << c.line << "'";
    EXPECT_EQ(columns.description, c.description) << "'" << c.line << "'";
  }
}

}  // namespace
}  // namespace quendral
