// The list sources on the period's archives and on what merely begins
// like an archive: the member chosen and read by src/archives, ARCHIVE:
// as the archive's directory, archives inside archives, tar, and files cut
// short.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/archive_data.h"
#include "support/sha256.h"
#include "support/tempdir.h"
#include "tables/listsource.h"

namespace quendral {
namespace {

using test::TempDir;
using test::WriteFile;

// The outcome of reading one list: its bytes when `code` is kOk, the reason for the refusal
// otherwise.
struct Read {
  StatusCode code;
  std::string bytes_or_reason;
};

// Goes the way of a list through ListSources: Prepare judges the path and gives the reason for a
// refusal, then Open on the same object yields a descriptor, which is read to its end and closed
// here.
Read ReadList(const std::string& path) {
  ListSources sources;
  IoStatus status = sources.Prepare(path);
  if (!status.ok()) return {status.code, status.reason};
  int fd = -1;
  if (status = sources.Open(path, fd); !status.ok()) return {status.code, "open failed"};
  std::string bytes;
  char block[4096];
  // A read may give fewer bytes than the block holds, so just the `n` that arrived are appended; 0
  // ends the loop, as does an error.
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, size_t(n));
  ::close(fd);
  return {StatusCode::kOk, bytes};
}

std::string RealArchive(const std::string& folder, const std::string& name) {
  const std::vector<std::uint8_t> bytes = test::ReadArchiveFile(folder, name);
  return {bytes.begin(), bytes.end()};
}

// One member for Written. A name that ends in a slash makes a folder, whatever `link` says.
struct Entry {
  std::string name;
  std::string bytes;  // a link's target when `link`
  bool link = false;
};

// An archive that libarchive writes: `format` one of its names ("zip",
// "ustar"), `filter` a compression ("gzip") or "".
std::string Written(const char* format, const char* filter, const std::vector<Entry>& entries) {
  archive* out = archive_write_new();
  archive_write_set_format_by_name(out, format);
  if (*filter) archive_write_add_filter_by_name(out, filter);
  // The finished archive has to fit in this 1 MiB, headers and trailer included.
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  // libarchive keeps a pointer to `used` and updates it as it writes, so both `used` and the
  // buffer must outlive the writer.
  archive_write_open_memory(out, buffer.data(), buffer.size(), &used);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    // A fixed time, which the directory test turns into the date it expects.
    archive_entry_set_mtime(entry, 725846400, 0);  // 1993-01-01
    if (e.name.ends_with('/')) {
      archive_entry_set_filetype(entry, AE_IFDIR);  // a folder's own entry
    } else if (e.link) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.bytes.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The size is needed before the header is written, because a tar header carries it ahead of
      // the data.
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
    }
    archive_write_header(out, entry);
    if (!e.link && !e.bytes.empty()) archive_write_data(out, e.bytes.data(), e.bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes what ends the archive, such as a ZIP's central directory, so `used` is complete
  // only after this.
  archive_write_close(out);
  archive_write_free(out);
  return {buffer.data(), used};
}

// Two lines of 14 bytes each; the 28 turns up as the size of FILES.LST in the directory test.
const std::string kList = "FOO.ZIP  one\r\nBAR.ARC  two\r\n";

// Covers a ZIP given without a member, where the list has to be found, and members named after a
// colon. Each result is checked against the reference's digest where there is one.
TEST(ArchiveList, ReadsThePeriodsArchivesByTheirOwnDecoders) {
  TempDir dir;
  struct Case {
    const char* folder;
    const char* file;
    const char* list;    // as given
    const char* sha256;  // of the member as the reference extracts it
  } cases[] = {
      // The board's own list, imploded.
      {"zip", "BEEHIVE.ZIP", "BEEHIVE.ZIP",
       "68ad981b1e9f625d8839642d5d08ba7a8932e7e1f697b3bff1929756b630923a"},
      {"zip", "TESS-034.ZIP", "TESS-034.ZIP:-catalog.034", nullptr},
      // A squeezed file is the list stored inside it; so is a library's
      // crunched member.
      {"squeezed", "22CPM.DQC", "22CPM.DQC",
       "8876ff20f749804937046498933ece736a6080b7c8b532f9331840859d82d946"},
      {"lbr", "DIFF30.LBR", "DIFF30.LBR:diff30.dzc",
       "8e0889a908008b2b5806b410739ea18dfbbad8beef09c938af0e6a5520c38d66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    WriteFile(c.file, RealArchive(c.folder, c.file));
    const Read read = ReadList(c.list);
    ASSERT_EQ(read.code, StatusCode::kOk) << read.bytes_or_reason;
    // A case without a digest only has to be read and yield some bytes.
    if (c.sha256) {
      EXPECT_EQ(test::Sha256Hex(read.bytes_or_reason), c.sha256);
    }
    EXPECT_FALSE(read.bytes_or_reason.empty());
  }
}

// A line a member, named by its path's last part as a board's list names
// a file; its folder, if any, after the size and date.
TEST(ArchiveList, ArchiveAndAColonIsItsDirectoryAsAList) {
  TempDir dir;
  char date[16];
  std::tm local{};
  const std::time_t when = 725846400;
  // The listing shows local dates. The time is midnight UTC, so west of Greenwich the expected
  // date is 12-31-92; working it out here keeps the test independent of the time zone.
  localtime_r(&when, &local);
  std::strftime(date, sizeof date, "%m-%d-%y", &local);
  // The folder's own entry gives no line. Both files called FOO.TXT do, 5 and 7 bytes long, told
  // apart by the folder at the end of the line; the backslash in a folder's name is kept as it is.
  const std::vector<Entry> in_folders = {{"sub/", ""},
                                         {"sub/FOO.TXT", "foo\r\n"},
                                         {"other\\deeper/FOO.TXT", "a foo\r\n"},
                                         {"TOP.DOC", "x"}};
  const std::string folders = std::string("FOO.TXT               5  ") + date +
                              "  sub/\r\nFOO.TXT               7  " + date +
                              "  other\\deeper/\r\nTOP.DOC               1  " + date + "\r\n";
  struct Case {
    const char* file;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"TWO.ZIP", Written("zip", "", {{"FILES.LST", kList}, {"README", "hello\r\n"}}),
       std::string("FILES.LST            28  ") + date + "\r\nREADME                7  " + date +
           "\r\n"},
      {"FOLDERS.ZIP", Written("zip", "", in_folders), folders},
      {"FOLDERS.TAR", Written("ustar", "", in_folders), folders},
  };
  // The trailing colon asks for the directory instead of a member. ZIP and tar hold the same
  // entries in FOLDERS and must give the same text.
  for (const Case& c : cases) {
    WriteFile(c.file, c.bytes);
    const Read read = ReadList(std::string(c.file) + ":");
    ASSERT_EQ(read.code, StatusCode::kOk) << c.file << ": " << read.bytes_or_reason;
    EXPECT_EQ(read.bytes_or_reason, c.expected) << c.file;
  }
}

// Each colon goes one archive deeper, and names match whatever their case. A path that stops at an
// archive gives no list, but a reason that spells out how to name a member.
TEST(ArchiveList, ArchivesInsideArchives) {
  TempDir dir;
  const std::string inner = Written("zip", "", {{"FILES.LST", kList}, {"X.TXT", "x\r\n"}});
  WriteFile("OUTER.ZIP", Written("zip", "", {{"INNER.ZIP", inner}}));
  struct Case {
    const char* list;
    StatusCode code;
    std::string expected;
  } cases[] = {
      {"OUTER.ZIP:INNER.ZIP:FILES.LST", StatusCode::kOk, kList},
      {"OUTER.ZIP:inner.zip:files.lst", StatusCode::kOk, kList},
      {"OUTER.ZIP:INNER.ZIP:NONE.TXT", StatusCode::kNoList,
       "no member NONE.TXT (members: FILES.LST, X.TXT)"},
      {"OUTER.ZIP", StatusCode::kNoList,
       "no text member (members: INNER.ZIP); name one as OUTER.ZIP:MEMBER"},
      {"OUTER.ZIP:INNER.ZIP", StatusCode::kNoList,
       "INNER.ZIP is an archive itself; name one of its members as OUTER.ZIP:INNER.ZIP:MEMBER"},
  };
  for (const Case& c : cases) {
    const Read read = ReadList(c.list);
    EXPECT_EQ(read.code, c.code) << c.list;
    EXPECT_EQ(read.bytes_or_reason, c.expected) << c.list;
  }
}

// CUTILS.LBR, inside MBUG004.ARC, is read although its directory's CRC
// differs: each list read from it carries a warning that says where.
TEST(ArchiveList, WhatAReaderReadPastIsAWarningOfTheList) {
  TempDir dir;
  const std::string mbug = RealArchive("arc", "MBUG004.ARC");
  WriteFile("MBUG004.ARC", mbug);
  WriteFile("OUTER.ZIP", Written("zip", "", {{"MBUG004.ARC", mbug}}));
  const std::string in_cutils = "read past a directory CRC-16 that differs in CUTILS.LBR";
  // The warning names the place as seen from inside the outermost file: CUTILS.LBR when
  // MBUG004.ARC is the file itself, MBUG004.ARC:CUTILS.LBR when OUTER.ZIP is wrapped around it. A
  // member beside CUTILS.LBR carries no warning.
  const struct {
    const char* list;
    std::vector<std::string> warnings;
  } cases[] = {
      {"MBUG004.ARC:CUTILS.LBR:CPMCALC.C", {in_cutils}},
      {"MBUG004.ARC:CUTILS.LBR:", {in_cutils}},
      {"OUTER.ZIP:MBUG004.ARC:CUTILS.LBR:CPMCALC.C",
       {"read past a directory CRC-16 that differs in MBUG004.ARC:CUTILS.LBR"}},
      {"MBUG004.ARC:-MBUG.004", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    ListSources sources;
    const IoStatus status = sources.Prepare(c.list);
    ASSERT_TRUE(status.ok()) << status.reason;
    EXPECT_EQ(sources.Warnings(c.list), c.warnings);
  }
}

TEST(ArchiveList, TarAndCompressedTarAreArchives) {
  TempDir dir;
  // PLAIN.TAR and TAR.TGZ hold these same two texts. The first is refused as ambiguous, while the
  // second gives TAR.LST, the member that shares its stem with the archive.
  const std::vector<Entry> entries = {{"docs/README", "hello\r\n"}, {"TAR.LST", kList}};
  WriteFile("PLAIN.TAR", Written("ustar", "", entries));
  WriteFile("TAR.TGZ", Written("ustar", "gzip", entries));
  // Its only member is a link. It has no list to give, whether the archive is named alone or the
  // link by name, and the target is not followed.
  WriteFile("LINK.TAR.GZ", Written("ustar", "gzip", {{"FILES.LST", "elsewhere/FILES.LST", true}}));
  struct Case {
    const char* list;
    StatusCode code;
    std::string expected;
  } cases[] = {
      {"PLAIN.TAR", StatusCode::kNoList,
       "several text members (docs/README, TAR.LST); name one as PLAIN.TAR:MEMBER"},
      {"PLAIN.TAR:TAR.LST", StatusCode::kOk, kList},
      {"TAR.TGZ", StatusCode::kOk, kList},
      {"LINK.TAR.GZ", StatusCode::kNoList, "the archive holds only a symbolic link (FILES.LST)"},
      {"LINK.TAR.GZ:FILES.LST", StatusCode::kNoList, "FILES.LST is a symbolic link"},
  };
  for (const Case& c : cases) {
    const Read read = ReadList(c.list);
    EXPECT_EQ(read.code, c.code) << c.list;
    EXPECT_EQ(read.bytes_or_reason, c.expected) << c.list;
  }
}

// An empty member is an empty list: nothing in it is an archive,
// and libarchive is never asked about bytes it refuses to open.
TEST(ArchiveList, AnEmptyMemberIsAnEmptyList) {
  // Reaches an empty member by each route: as the only one, by name, beside a full one, through
  // gzip and tar, and in an ARC file. Each must give kOk with no bytes, not a refusal.
  TempDir dir;
  WriteFile("EMPTY.ZIP", Written("zip", "", {{"EMPTY.LST", ""}}));
  WriteFile("TWO.ZIP", Written("zip", "", {{"FILES.LST", kList}, {"EMPTY.TXT", ""}}));
  WriteFile("EMPTY.TGZ", Written("ustar", "gzip", {{"EMPTY.LST", ""}}));
  // A real archive with members of no bytes, read by a decoder of our own.
  WriteFile("FILECARD.ARC", RealArchive("arc", "FILECARD.ARC"));
  for (const char* list : {"EMPTY.ZIP", "EMPTY.ZIP:EMPTY.LST", "TWO.ZIP:EMPTY.TXT", "EMPTY.TGZ",
                           "FILECARD.ARC:MENU.PAS"}) {
    const Read read = ReadList(list);
    EXPECT_EQ(read.code, StatusCode::kOk) << list << ": " << read.bytes_or_reason;
    EXPECT_EQ(read.bytes_or_reason, "") << list;
  }
}

// Text bytes as a list holds them; a cut archive read as a list must be
// nothing else.
bool AllText(const std::string& bytes) {
  // Read as unsigned, so that bytes from 128 up count as text; as a signed char they would be
  // negative and fail the test against 32. The control codes let through are tab, line feed, form
  // feed, carriage return and Ctrl-Z.
  for (unsigned char byte : bytes)
    if (byte < 32 && byte != 9 && byte != 10 && byte != 12 && byte != 13 && byte != 26)
      return false;
  return true;
}

TEST(ArchiveList, AnArchiveCutToItsFirstBytesIsRefusedOrReadAsTheTextItIs) {
  TempDir dir;
  struct Whole {
    const char* folder;
    const char* file;
  } archives[] = {
      {"zip", "BEENEW.ZIP"},  {"arc", "ZCCP.ARK"},        {"lzh", "ZCNFG21.LZH"},
      {"lbr", "VDECUST.LBR"}, {"squeezed", "M8IN-1.AQ6"}, {"crunched", "MEXPAT22.AZM"},
  };
  std::vector<std::string> wholes;
  for (const Whole& w : archives) wholes.push_back(RealArchive(w.folder, w.file));
  wholes.push_back(Written("ustar", "gzip", {{"TAR.LST", kList}}));
  wholes.push_back(Written("7zip", "", {{"A.LST", kList}}));
  // The raw format adds no container, so this is a bare xz stream around the list, as the next one
  // is for bzip2.
  wholes.push_back(Written("raw", "xz", {{"data", kList}}));
  wholes.push_back(Written("raw", "bzip2", {{"data", kList}}));
  for (size_t w = 0; w < wholes.size(); ++w) {
    // Makes sure that even the longest cut below leaves something out.
    ASSERT_GT(wholes[w].size(), 32u);
    for (size_t cut = 1; cut <= 32; ++cut) {
      const std::string bytes = wholes[w].substr(0, cut);
      WriteFile("CUT", bytes);
      const Read read = ReadList("CUT");
      // Either outcome may be right for a short cut. One byte of an ARC file is 0x1A, which
      // AllText lets through, while one byte of a gzip file is 0x1F, which it does not, so that
      // cut has to be refused as damaged. Bytes that are accepted must come back unchanged.
      if (read.code == StatusCode::kOk) {
        EXPECT_EQ(read.bytes_or_reason, bytes) << "archive " << w << " cut to " << cut;
        EXPECT_TRUE(AllText(bytes)) << "archive " << w << " cut to " << cut << " read as text";
      } else {
        EXPECT_EQ(read.code, StatusCode::kDamagedArchive) << "archive " << w << " cut to " << cut;
        EXPECT_FALSE(read.bytes_or_reason.empty());
      }
    }
  }
}

TEST(ArchiveList, AMethodNoDecoderReadsIsNamedAsSuchAndNotRetried) {
  TempDir dir;
  std::string zip = Written("zip", "", {{"FILES.LST", kList}});
  // Stored as it is written here; the method field of both headers to 7.
  ASSERT_EQ(zip.substr(0, 4), "PK\3\4");
  // In a local header the method follows the signature, version and flags: 4 + 2 + 2 = 8. Only the
  // low byte is set, as the high byte is already 0.
  zip[8] = 7;
  const size_t central = zip.find("PK\1\2");
  ASSERT_NE(central, std::string::npos);
  // A central header has one more version field before the method, which moves it to 10. Both
  // copies are changed so that the headers agree.
  zip[central + 10] = 7;
  WriteFile("BEEHIVE.ZIP", zip);
  ListSources sources;
  // Calls Prepare directly because ReadList keeps only the code and the reason, and this test also
  // needs retry_offered.
  const IoStatus status = sources.Prepare("BEEHIVE.ZIP");
  EXPECT_EQ(status.code, StatusCode::kUnreadable);
  EXPECT_FALSE(status.retry_offered());
  EXPECT_EQ(status.reason, "FILES.LST uses ZIP method 7 (tokenized), which QUENDRAL cannot read");
}

}  // namespace
}  // namespace quendral
