// Where a list's bytes come from. A list is named as a file (a regular
// file, a FIFO, a device such as /dev/fd/N), as "-" for standard input, or
// as ARCHIVE:MEMBER for one member of an archive. An archive (ZIP, ARC,
// LZH/LHA, LBR, 7z, tar) or a compressed file (gzip, bzip2, xz, a CP/M
// squeezed, crunched or LZH-crunched file) is read from the inside
// (archivereader.h): the member named, else the member whose name is the
// archive's with a list-like extension (.LST, .TXT, .BBS, .DIR), else the
// archive's only text member; a compressed file is its one stream.
// OUTER:INNER:MEMBER reads a member of an archive inside an archive;
// ARCHIVE: (no member) is the archive's directory as a list, a member a
// line with its size and date. Any other file is read as the text it is.
//
// The import reads a list from its start more than once (it finds the line
// end first), so a list that is not a plain regular file (a stream, a
// member) is read once, when it is made ready, into an anonymous file in
// memory, which the import then reads like any regular file: its work
// files are what the same bytes in a regular file give. A plain regular
// file is read straight from the disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/fileio.h"
#include "tables/status.h"

namespace quendral {

// The name that stands for standard input on the command line, and the
// path it is read from.
inline constexpr std::string_view kStandardInput = "-";
inline constexpr std::string_view kStandardInputPath = "/dev/stdin";

// True when the list at `path` (the file-name services' rules applied) can
// be read: a regular file, a FIFO, a character device or a socket,
// followed through links, or ARCHIVE:MEMBER with ARCHIVE a file of those
// kinds (letter case matched when it does not exist as given). A file
// that really has the name with the colon is taken first.
bool ListExists(const std::string& path);
// Why the list at `path` cannot be read, where the system says why: the
// error number of a look-up of it that failed for a cause other than a
// missing name (EIO, ELOOP, EACCES, ENAMETOOLONG...). 0 when it can be
// read, or is simply not there or no file (a folder).
int ListAccessError(const std::string& path);

// True when the list at `path` (the archive of ARCHIVE:MEMBER) is a
// stream, a FIFO, device or socket whose bytes come as its writer sends
// them: making it ready may wait as long as the writer does.
bool ListIsStream(const std::string& path);

// The file on disk that holds the list at `path` (the archive of
// ARCHIVE:MEMBER), for telling whether it is one of the program's own
// files.
std::string ListDiskPath(const std::string& path);

// The descriptors the caller handed the process, which a list named
// /dev/fd/N (or /proc/self/fd/N, /dev/stdin, /dev/stdout, /dev/stderr)
// may read: noted at the start, before the program opens any of its own
// (the terminal, its pipes), which such a name must never reach.
class CallerDescriptors {
 public:
  // The descriptors open now, up to kNoted; one above it is taken as
  // given when it is open at all, since the program's own are far below.
  static CallerDescriptors NotedNow();
  bool Given(int fd) const;

 private:
  static constexpr int kNoted = 1024;
  std::vector<bool> open_;
};

// The descriptor a list's path names through the system's own names for
// them, or -1 for any other path.
int DescriptorNamed(std::string_view path);

class ListSources {
 public:
  explicit ListSources(CallerDescriptors given = CallerDescriptors::NotedNow())
      : given_(std::move(given)) {}
  // The caller's descriptors as the program found them at its start.
  void NoteCallerDescriptors(CallerDescriptors given) { given_ = std::move(given); }
  ListSources(const ListSources&) = delete;
  ListSources& operator=(const ListSources&) = delete;

  // Makes the list at `path` ready for Open: reads a stream
  // or finds and reads an archive's member; a plain regular file is only
  // looked at. A list made ready once is not read again, nor is a stream
  // (a FIFO, standard input) that an earlier path named too: it is read
  // once, whatever its names. Failures: an open error (errno), which a
  // retry may mend, and EBADF for a descriptor (DescriptorNamed) the
  // caller did not give; a read error; kDamagedArchive (cut short,
  // inconsistent, a check value that differs), kUnreadable (a method no
  // reader decodes, a passphrase), kTooLarge (past 1 GiB in memory) and
  // kOutOfMemory, each with the member and what failed in words; kNoList
  // when an archive holds no member that can be taken (empty, no such
  // member, several text members, only links), its reason naming the
  // members and how to name one, and for a terminal, which holds no list
  // but the keys typed.
  IoStatus Prepare(const std::string& path);

  // Opens the list at `path` for reading from its start; `fd` then holds a
  // regular file of its own, in blocking mode. A list not made ready is
  // opened as a regular file (OpenRegular, links followed). May be called
  // from several threads at once, but not while Prepare runs.
  IoStatus Open(const std::string& path, int& fd) const;

  // What was read past when the list at `path` was made ready (a library
  // read although its directory CRC differs), each in words that follow
  // the list's name: "read past a directory CRC-16 that differs in
  // CUTILS.LBR". Empty for a list read as it should be, or not made ready.
  std::vector<std::string> Warnings(const std::string& path) const;

 private:
  struct Copy {
    std::string path;   // as given to Prepare
    FileCloser memory;  // the list's bytes, in an anonymous file
    // The stream it was read from, device and inode (0 for none), and
    // the member taken from it.
    dev_t dev = 0;
    ino_t ino = 0;
    std::optional<std::string> member;
    std::vector<std::string> warnings;  // ListSources::Warnings
  };
  // The copy of a stream that `named` (stat of the file) and `member`
  // name, read before under another path; null when there is none.
  const Copy* EarlierCopy(const struct stat& named, const std::optional<std::string>& member) const;

  CallerDescriptors given_;
  std::vector<Copy> copies_;
};

}  // namespace quendral
