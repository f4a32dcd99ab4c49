/*
 * Drives ListSources over files, archives, FIFOs and pipes, and compares the bytes read or the
 * words of the refusal. The path is the same throughout: Prepare takes a list's path and settles
 * what will be read, then Open hands out a descriptor for that same path, so Prepare has to come
 * first. ReadList joins the two calls into one Outcome for tests that need just the result.
 * WriteArchive makes the archives with libarchive, and the file names are relative, so each test
 * constructs its TempDir before it writes anything. The last test asks three free functions about
 * paths without a ListSources.
 */
#include "tables/listsource.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Members = std::vector<std::pair<std::string, std::string>>;

// The zip and 7z kinds are containers that can hold several members; the other three are one
// compressed stream.
enum class Kind { kZip, k7z, kGzip, kXz, kBzip2 };

// Writes `members` as an archive of `kind` with libarchive's own writer; a
// compressed single stream takes the first member only.
void WriteArchive(const std::string& path, Kind kind, const Members& members) {
  // libarchive wants the format and any filter set before the file is opened, hence the switch
  // ahead of the open call.
  archive* out = archive_write_new();
  switch (kind) {
    case Kind::kZip:
      archive_write_set_format_zip(out);
      break;
    case Kind::k7z:
      archive_write_set_format_7zip(out);
      break;
    case Kind::kGzip:
    case Kind::kXz:
    case Kind::kBzip2:
      // The raw format adds no container around the entry's bytes; the one filter chosen below
      // makes the file a gzip, xz or bzip2 stream.
      archive_write_set_format_raw(out);
      if (kind == Kind::kGzip) archive_write_add_filter_gzip(out);
      if (kind == Kind::kXz) archive_write_add_filter_xz(out);
      if (kind == Kind::kBzip2) archive_write_add_filter_bzip2(out);
      break;
  }
  // A failed ASSERT leaves this function alone, not the test that called it, which is also why the
  // function returns void.
  ASSERT_EQ(archive_write_open_filename(out, path.c_str()), ARCHIVE_OK)
      << archive_error_string(out);
  // With no members the loop does nothing and the close below still finishes a valid archive
  // without entries, as the "empty archive" row needs.
  for (const auto& [name, bytes] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    // EXPECT, unlike ASSERT, goes on after a failure, so the entry is still freed below.
    EXPECT_EQ(archive_write_header(out, entry), ARCHIVE_OK) << archive_error_string(out);
    EXPECT_EQ(archive_write_data(out, bytes.data(), bytes.size()),
              static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
  }
  // Closing writes what ends the file, such as a zip's central directory or a gzip trailer; the
  // archive is whole on disk only after this.
  archive_write_close(out);
  archive_write_free(out);
}

// Everything a descriptor reads from where it stands.
std::string ReadAll(int fd) {
  std::string bytes;
  char block[4096];
  // read gives 0 at the end and -1 on an error, and both stop the loop, so a failed read shows up
  // as missing bytes. A file of 5000 bytes arrives as 4096 and then 904.
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, size_t(n));
  return bytes;
}

// The bytes the import would read for the list at `path`, or the failure.
struct Outcome {
  StatusCode code;
  // The list's bytes when code is kOk, otherwise the reason given by Prepare or the fixed words
  // "open failed".
  std::string bytes_or_reason;
};
// Runs Prepare and then Open on the same path and stops at the first failure, so an Outcome tells
// of one step only.
Outcome ReadList(ListSources& sources, const std::string& path) {
  IoStatus status = sources.Prepare(path);
  if (!status.ok()) return {status.code, status.reason};
  int fd = -1;
  status = sources.Open(path, fd);
  // Open's own reason is replaced by fixed words, so that a row expecting Prepare's reason cannot
  // match a failure at Open.
  if (!status.ok()) return {status.code, "open failed"};
  // The closer is destroyed after the return value has been built, so ReadAll is done before the
  // descriptor goes.
  FileCloser closer{fd};
  return {StatusCode::kOk, ReadAll(fd)};
}

// The list a test expects to be chosen; kOther is the text that must be passed over, so the bytes
// alone tell which member was read.
const std::string kList = "FOO.ZIP  one\r\nBAR.ARC  two\r\n";
const std::string kOther = "README  for the board\r\n";
// The length 8 is spelled out because the literal holds NULs: without it the string would end
// after the third byte.
const std::string kBinary = std::string("MZ\x90\0\3\0\0\0", 8) + "program";

// The rows fix the order of choice: a member named in the path, then one named like the archive
// (.LST before .TXT, in a folder too), then the only text member. Where none of these settles it,
// the reason lists the candidates.
TEST(ListSources, MemberChosenFromArchive) {
  struct Case {
    const char* row;
    const char* archive;
    Kind kind;
    Members members;
    const char* path;  // of the list
    StatusCode code;
    std::string expected;  // the bytes read, or words of the reason
  } cases[] = {
      {"one member", "MY.ZIP", Kind::kZip, {{"LIST.TXT", kList}}, "MY.ZIP", StatusCode::kOk, kList},
      {"named like the archive",
       "BEEHIVE.ZIP",
       Kind::kZip,
       {{"README.TXT", kOther}, {"beehive.lst", kList}, {"FILE_ID.DIZ", kOther}},
       "BEEHIVE.ZIP",
       StatusCode::kOk,
       kList},
      {".LST before .TXT",
       "B.ZIP",
       Kind::kZip,
       {{"B.TXT", kOther}, {"B.LST", kList}},
       "B.ZIP",
       StatusCode::kOk,
       kList},
      {"named like the archive in a folder",
       "B.ZIP",
       Kind::kZip,
       {{"docs/README.TXT", kOther}, {"lists/B.DIR", kList}},
       "B.ZIP",
       StatusCode::kOk,
       kList},
      {"the only text member",
       "X.ZIP",
       Kind::kZip,
       {{"SETUP.EXE", kBinary}, {"FILES.BBS", kList}},
       "X.ZIP",
       StatusCode::kOk,
       kList},
      {"member named, letter case aside",
       "X.ZIP",
       Kind::kZip,
       {{"README.TXT", kOther}, {"Files.Bbs", kList}},
       "X.ZIP:FILES.BBS",
       StatusCode::kOk,
       kList},
      {"member named by its last component",
       "X.ZIP",
       Kind::kZip,
       {{"README.TXT", kOther}, {"sub/FILES.BBS", kList}},
       "X.ZIP:files.bbs",
       StatusCode::kOk,
       kList},
      {"7z",
       "MY.7Z",
       Kind::k7z,
       {{"MY.LST", kList}, {"A.TXT", kOther}},
       "MY.7Z",
       StatusCode::kOk,
       kList},
      {"gzip", "MY.LST.GZ", Kind::kGzip, {{"MY.LST", kList}}, "MY.LST.GZ", StatusCode::kOk, kList},
      {"xz", "MY.XZ", Kind::kXz, {{"data", kList}}, "MY.XZ", StatusCode::kOk, kList},
      {"bzip2", "MY.BZ2", Kind::kBzip2, {{"data", kList}}, "MY.BZ2", StatusCode::kOk, kList},
      {"empty gzip", "E.GZ", Kind::kGzip, {{"E", ""}}, "E.GZ", StatusCode::kOk, ""},
      {"empty xz", "E.XZ", Kind::kXz, {{"data", ""}}, "E.XZ", StatusCode::kOk, ""},
      {"empty bzip2", "E.BZ2", Kind::kBzip2, {{"data", ""}}, "E.BZ2", StatusCode::kOk, ""},
      {"several text members",
       "TWO.ZIP",
       Kind::kZip,
       {{"A.LST", kList}, {"B.TXT", kOther}, {"C.EXE", kBinary}},
       "TWO.ZIP",
       StatusCode::kNoList,
       "several text members (A.LST, B.TXT); name one as TWO.ZIP:MEMBER"},
      {"no text member",
       "BIN.ZIP",
       Kind::kZip,
       {{"C.EXE", kBinary}},
       "BIN.ZIP",
       StatusCode::kNoList,
       "no text member (members: C.EXE); name one as BIN.ZIP:MEMBER"},
      {"no such member",
       "X.ZIP",
       Kind::kZip,
       {{"A.LST", kList}, {"B.TXT", kOther}},
       "X.ZIP:C.LST",
       StatusCode::kNoList,
       "no member C.LST (members: A.LST, B.TXT)"},
      {"empty archive",
       "E.ZIP",
       Kind::kZip,
       {},
       "E.ZIP",
       StatusCode::kNoList,
       "the archive is empty"},
  };
  // Names such as B.ZIP and X.ZIP come back in several rows, so each row gets its own folder and
  // its own ListSources, which remembers paths it has made ready.
  for (const Case& c : cases) {
    TempDir dir;
    WriteArchive(c.archive, c.kind, c.members);
    ListSources sources;
    // c.path can differ from c.archive: "X.ZIP:FILES.BBS" asks for a member of the file X.ZIP.
    const Outcome outcome = ReadList(sources, c.path);
    EXPECT_EQ(outcome.code, c.code) << c.row;
    EXPECT_EQ(outcome.bytes_or_reason, c.expected) << c.row;
  }
}

TEST(ListSources, TextIsReadAsItIs) {
  struct Case {
    const char* row;
    // A std::string because one row holds a NUL. Its length 12 counts the 8 characters of "A.ZIP
    // x", the NUL, CR, LF and Ctrl-Z; the zip signature after them is not at the start, so the
    // file stays text.
    std::string bytes;
  } cases[] = {
      {"plain", kList},
      {"empty", ""},
      {"NUL and Ctrl-Z", std::string("A.ZIP  x\0\r\n\x1A", 12) + "PK\3\4 after the end"},
      {"one byte", "x"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("LIST.TXT", c.bytes);
    ListSources sources;
    const Outcome outcome = ReadList(sources, "LIST.TXT");
    EXPECT_EQ(outcome.code, StatusCode::kOk) << c.row;
    EXPECT_EQ(outcome.bytes_or_reason, c.bytes) << c.row;
    // A regular file that is no archive is read from the disk itself.
    int fd = -1;
    // No second Prepare is needed: the one inside ReadList still holds for this path.
    ASSERT_TRUE(sources.Open("LIST.TXT", fd).ok());
    FileCloser closer{fd};
    struct stat opened {
    }, on_disk{};
    ASSERT_EQ(::fstat(fd, &opened), 0);
    ASSERT_EQ(::stat("LIST.TXT", &on_disk), 0);
    // A temporary copy on the same file system would have an inode number of its own.
    EXPECT_EQ(opened.st_ino, on_disk.st_ino) << c.row;
  }
}

// A retry cannot mend an archive that is cut short: the run ends.
TEST(ListSources, DamagedArchiveEndsTheRunWithItsReason) {
  TempDir dir;
  WriteArchive("WHOLE.ZIP", Kind::kZip, {{"X.LST", kList + std::string(3000, 'x')}});
  const std::string whole = ReadFile("WHOLE.ZIP");
  // Cut inside its first header and twice inside the member's data.
  for (size_t cut : {size_t{10}, size_t{60}, whole.size() / 2}) {
    // The same name is written over for each cut, so a new ListSources has to look at it afresh.
    WriteFile("CUT.ZIP", whole.substr(0, cut));
    ListSources sources;
    // The damage must come to light here, before an Open could hand out part of a list.
    const IoStatus status = sources.Prepare("CUT.ZIP");
    EXPECT_EQ(status.code, StatusCode::kDamagedArchive) << cut;
    EXPECT_FALSE(status.retry_offered()) << cut;
    EXPECT_TRUE(status.reason.starts_with("cut short")) << status.reason;
  }
}

// An archive that cannot be read says what is wrong with it in words of
// its own, whole and on one line (the reader's words may end in a line end).
TEST(ListSources, UnreadableArchiveSaysWhy) {
  TempDir dir;
  // Lines that do not shrink to nothing, so that the middle of the
  // archive is in the member's data.
  std::string member;
  // Multiplying by 7919 scatters the digits (FILE0, FILE7919, FILE15838 and so on), which leaves
  // the compressor little to fold together.
  for (int i = 0; i < 2000; ++i) member += "FILE" + std::to_string(i * 7919) + ".ZIP  a line\r\n";
  WriteArchive("WHOLE.ZIP", Kind::kZip, {{"X.LST", member}});
  std::string changed = ReadFile("WHOLE.ZIP");
  // Seven bytes give way to seven, so the file's length and the offsets stored in it stay right
  // and only the content is wrong.
  changed.replace(changed.size() / 2, 7, "garbage");
  WriteFile("CHANGED.ZIP", changed);
  // A gzip stream that inflates but to other bytes than were packed: its
  // trailer's CRC-32 (the 8th to 5th bytes from the end) no longer fits.
  WriteArchive("WHOLE.GZ", Kind::kGzip, {{"X.LST", member}});
  changed = ReadFile("WHOLE.GZ");
  // XOR with a nonzero value changes the byte whatever it was; the deflated data and the stored
  // length stay intact.
  changed[changed.size() - 8] ^= 0x55;
  WriteFile("CHANGED.GZ", changed);
  {
    // Written out here because WriteArchive sets neither options nor a passphrase; both must be in
    // place before the file is opened.
    archive* out = archive_write_new();
    archive_write_set_format_zip(out);
    ASSERT_EQ(archive_write_set_options(out, "zip:encryption=zipcrypt"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_set_passphrase(out, "secret"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(out, "LOCKED.ZIP"), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "X.LST");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.size()));
    ASSERT_EQ(archive_write_header(out, entry), ARCHIVE_OK) << archive_error_string(out);
    archive_write_data(out, member.data(), member.size());
    archive_entry_free(entry);
    archive_write_close(out);
    archive_write_free(out);
  }
  struct Case {
    const char* path;
    // The encrypted archive is whole, so it is told apart from the two damaged ones by
    // kUnreadable.
    StatusCode code;
    // The start and the end frame the reason, so the reader's own words in between may vary.
    const char* starts;
    const char* ends;
  } cases[] = {
      {"CHANGED.ZIP", StatusCode::kDamagedArchive, "X.LST: ", ""},
      {"CHANGED.GZ", StatusCode::kDamagedArchive, "", "incorrect data check"},
      {"LOCKED.ZIP", StatusCode::kUnreadable, "X.LST uses encryption (",
       "), which QUENDRAL cannot read"},
  };
  for (const Case& c : cases) {
    ListSources sources;
    const IoStatus status = sources.Prepare(c.path);
    EXPECT_EQ(status.code, c.code) << c.path;
    const std::string& reason = status.reason;
    EXPECT_TRUE(reason.starts_with(c.starts)) << c.path << ": " << reason;
    EXPECT_TRUE(reason.ends_with(c.ends)) << c.path << ": " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.path << ": " << reason;
  }
}

// The part before the colon is an existing file, but a plain one, so asking for a member is
// refused instead of falling back to the file's text.
TEST(ListSources, MemberOfWhatIsNoArchive) {
  TempDir dir;
  WriteFile("LIST.TXT", kList);
  ListSources sources;
  const Outcome outcome = ReadList(sources, "LIST.TXT:X");
  EXPECT_EQ(outcome.code, StatusCode::kNoList);
  EXPECT_EQ(outcome.bytes_or_reason, "not an archive, so it has no member X");
}

// A failure's words belong to its status: a second failure, and the end
// of the sources that gave them, leave a status kept before as it was.
TEST(ListSources, StatusOutlivesTheSourcesItCameFrom) {
  TempDir dir;
  WriteFile("LIST.TXT", kList);
  IoStatus kept;
  {
    auto sources = std::make_unique<ListSources>();
    kept = sources->Prepare("LIST.TXT:X");
    const IoStatus second = sources->Prepare("LIST.TXT:SOMETHING.ELSE");
    // If both statuses pointed at one shared buffer, the second failure would have overwritten the
    // first and the two would be equal.
    EXPECT_NE(second.reason, kept.reason);
  }
  const IoStatus copy = kept;
  // Clearing the original shows that the copy holds its own words too.
  kept = {};
  EXPECT_EQ(copy.code, StatusCode::kNoList);
  EXPECT_EQ(copy.reason, "not an archive, so it has no member X");
}

// The path can be read two ways here, as a file or as a member of X.ZIP. The two hold different
// text, so the bytes show that the file won.
TEST(ListSources, FileWithTheColonInItsNameIsTakenFirst) {
  TempDir dir;
  WriteArchive("X.ZIP", Kind::kZip, {{"A.LST", kOther}});
  WriteFile("X.ZIP:A.LST", kList);
  ListSources sources;
  EXPECT_EQ(ReadList(sources, "X.ZIP:A.LST").bytes_or_reason, kList);
}

// A stream is read once, at Prepare; every Open then reads it all from
// its start, also two at once, as the import of a list compared with
// itself does.
TEST(ListSources, StreamReadOnceAndOpenedFromItsStart) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
  // Opening a FIFO for reading waits for a writer, so the writing end needs a thread of its own
  // while Prepare reads.
  std::thread writer([] {
    FileCloser fifo{::open("FIFO", O_WRONLY)};
    ASSERT_EQ(WriteAll(fifo.fd, kList.data(), kList.size()), 0);
  });
  ListSources sources;
  const std::string path = "FIFO";
  ASSERT_TRUE(sources.Prepare(path).ok());
  writer.join();
  // The writer is gone by now, so opening the FIFO once more would wait for good.
  ASSERT_TRUE(sources.Prepare(path).ok()) << "made ready once; the FIFO is not opened again";
  int first = -1, second = -1;
  ASSERT_TRUE(sources.Open(path, first).ok());
  ASSERT_TRUE(sources.Open(path, second).ok());
  FileCloser a{first}, b{second};
  EXPECT_EQ(ReadAll(first), kList);
  // The first descriptor already stands at the end; were the two sharing one file offset, this
  // read would give nothing.
  EXPECT_EQ(ReadAll(second), kList);
}

// A pipe cannot be rewound, so the zip must be readable from a source that gives its bytes just
// once.
TEST(ListSources, ArchiveThroughAPipe) {
  TempDir dir;
  WriteArchive("MY.ZIP", Kind::kZip, {{"MY.LST", kList}});
  const std::string zip = ReadFile("MY.ZIP");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FileCloser read_end{ends[0]};
  // Closing the write end when the thread finishes is what lets the reader see the end of the
  // data.
  std::thread writer([&zip, fd = ends[1]] {
    FileCloser write_end{fd};
    EXPECT_EQ(WriteAll(fd, zip.data(), zip.size()), 0);
  });
  ListSources sources;
  // /dev/fd/N names a descriptor this process already holds, which read_end keeps open meanwhile.
  const Outcome outcome = ReadList(sources, "/dev/fd/" + std::to_string(ends[0]));
  // The thread uses zip by reference, so it must end before this scope does.
  writer.join();
  EXPECT_EQ(outcome.code, StatusCode::kOk);
  EXPECT_EQ(outcome.bytes_or_reason, kList);
}

TEST(ListSources, WhatCanBeRead) {
  TempDir dir;
  WriteFile("board.lst", kList);
  // Not an archive at all, yet "X.ZIP:MEMBER.LST" counts as existing: these functions answer from
  // the disk alone.
  WriteFile("X.ZIP", "not looked into");
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  ASSERT_EQ(::mkdir("FOLDER", 0700), 0);
  // A link to itself, so following it fails with ELOOP.
  ASSERT_EQ(::symlink("LOOP", "LOOP"), 0);
  // Longer than the 255 bytes a file name may commonly have.
  const std::string too_long(300, 'N');
  struct Case {
    std::string path;
    bool exists;
    // The file behind the path, without its member part. Letter case is bridged only when a member
    // is named: x.zip:MEMBER.LST finds X.ZIP, while BOARD.LST does not find board.lst. A path that
    // leads to no readable file comes back unchanged.
    std::string on_disk;
    int error = 0;  // why it cannot be read, where the system says why
  } cases[] = {
      {"board.lst", true, "board.lst"},
      {"BOARD.LST", false, "BOARD.LST"},
      {"PIPE", true, "PIPE"},
      {"/dev/null", true, "/dev/null"},
      {"FOLDER", false, "FOLDER"},
      {"FOLDER/NONE/X.LST", false, "FOLDER/NONE/X.LST"},
      {"board.lst/X.LST", false, "board.lst/X.LST"},
      {"LOOP", false, "LOOP", ELOOP},
      {too_long, false, too_long, ENAMETOOLONG},
      {"X.ZIP:MEMBER.LST", true, "X.ZIP"},
      {"x.zip:MEMBER.LST", true, "X.ZIP"},
      {"X.ZIP:sub:MEMBER.LST", true, "X.ZIP"},
      {"Y.ZIP:MEMBER.LST", false, "Y.ZIP:MEMBER.LST"},
      {":MEMBER.LST", false, ":MEMBER.LST"},
      {"FOLDER:MEMBER.LST", false, "FOLDER:MEMBER.LST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListExists(c.path), c.exists) << c.path;
    EXPECT_EQ(ListDiskPath(c.path), c.on_disk) << c.path;
    // Plain absence is no access error: the rows whose file or folder is missing expect 0, as does
    // the folder itself.
    EXPECT_EQ(ListAccessError(c.path), c.error) << c.path;
  }
}

}  // namespace
}  // namespace quendral
