// Whole-buffer reads and writes at a file offset, the one owner of a
// descriptor, opening a file that must be a regular one, and the lock on
// a folder, for the services that keep their own files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tables/status.h"

namespace quendral {

// Makes the system call `call` makes again for as long as it fails with
// EINTR (a signal handler ran while it waited), and returns what the last
// one returned, with errno as it left it. Async-signal-safe where `call` is.
template <class Call>
auto RetryOnEintr(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Reads exactly `size` bytes at `offset`; returns 0 or the error number
// (EIO when the file ends first).
int ReadAll(int fd, void* data, size_t size, off_t offset);
// Writes all `size` bytes at `offset`; returns 0 or the error number
// (ENOSPC when the system takes no more).
int WriteAll(int fd, const void* data, size_t size, off_t offset);
// Writes all `size` bytes at the current position.
int WriteAll(int fd, const void* data, size_t size);
// The same from a signal handler: only async-signal-safe calls, errno left
// as it was, and a descriptor that takes no more for a second (a stalled
// terminal) given up on; returns nothing, since a handler cannot act on it.
void WriteAllSignalSafe(int fd, const void* data, size_t size);

// Little-endian integers inside the files' headers and entries.
inline void PutU16(unsigned char* at, size_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutU32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline size_t GetU16(const unsigned char* at) { return at[0] | size_t{at[1]} << 8; }
inline uint32_t GetU32(const unsigned char* at) {
  return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// The owner of a descriptor: closes it on destruction, unless it was
// taken (fd set to -1, or Release()).
struct FileCloser {
  explicit FileCloser(int descriptor = -1) : fd(descriptor) {}
  ~FileCloser();
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  FileCloser(FileCloser&& other) noexcept : fd(other.Release()) {}
  FileCloser& operator=(FileCloser&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  // Closes the descriptor held (if any) and holds `descriptor` instead.
  void Reset(int descriptor = -1);
  // Gives the descriptor up to the caller.
  int Release();
  // Closes now; 0 or the error number of close().
  int Close();
  int fd;
};

// A new file that takes the place of the file at `path` in one step, so
// that the name holds the old file or the whole new one, never a part. It
// is made unnamed in `path`'s folder where the file system has unnamed
// files and /proc is there to name one through without privilege: however
// the process ends, nothing of it is left. Elsewhere it is made under its
// partial name. Either way it is made with mode 0666 less the umask. Once
// written it is named (Name), closed, and put in place by one rename
// (PutInPlace). Until then, and when it is discarded or destroyed, the old
// file stays as it was and the new one is removed.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file for `path`, to stand under `partial` until it is in
  // place (a name that must be free), for writing, mode 0666 less the
  // umask. Ok, or the open error of the file under `partial`. A file made
  // before and not in place is discarded first.
  IoStatus Create(const std::string& path, const std::string& partial);
  // The descriptor to write the new file through; -1 once it is closed.
  int fd() const { return file_.fd; }
  // Made and not yet put in place (nor discarded).
  bool pending() const { return pending_; }
  // Whether the new file stands under its partial name now.
  bool named() const { return named_; }
  const std::string& partial() const { return partial_; }
  // Gives an unnamed file its partial name; nothing for a named one. Ok,
  // or the link's failure as a write error.
  IoStatus Name();
  // Closes the new file, which keeps its partial name; ok or a close error.
  IoStatus Close() {
    const int error = file_.Close();
    return error == 0 ? IoStatus{} : IoStatus{StatusCode::kCloseError, error};
  }
  // Puts the named file in place: one rename over `path`. The file that
  // stood there is handed to `replaced`, open for reading, so that the
  // system frees its pages when the caller lets go of it, not in the
  // rename. Ok, or the rename's failure as a write error (the new file is
  // then still pending).
  IoStatus PutInPlace(FileCloser& replaced);
  // Closes the new file and removes it, unless it is in place.
  void Discard();

 private:
  FileCloser file_;
  std::string path_;
  std::string partial_;
  bool named_ = false;
  bool pending_ = false;
};

// Opens `path` with `flags` (O_RDWR, O_CREAT, O_TRUNC... ; never blocking,
// never as the controlling terminal, and through a symbolic link only with
// `follow_links`) and requires a regular file: a directory, FIFO, device
// or socket is an open error "not a regular file", with the descriptor
// closed. On success `fd` holds the descriptor, in blocking mode.
IoStatus OpenRegular(const char* path, int flags, int& fd, bool follow_links = false);

// Makes `path` a new, empty regular file and opens it with `flags`
// (O_RDWR or O_WRONLY), mode 0600 less what the umask takes away: the
// file holds a copy of what the user gave, for this user alone. A regular
// file that stands under the name is removed first, so that its data, and
// any other name it has (a hard link), stay as they were; the name is then
// created with O_EXCL, so that a file someone makes there in between is an
// open error and never written to. A symbolic link, folder, FIFO, device
// or socket under the name is an open error and is left alone, and so is
// another user's file that the folder does not let this user remove (a
// folder with the sticky bit): "another user's file stands there".
IoStatus CreateNew(const char* path, int flags, int& fd);

// An advisory lock on a folder itself, which keeps a second run out of its
// work files: the system drops it when the process ends, however it ends.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `dir`: ok (at once when it is held already),
  // kFolderInUse while another holder has it, or an open error when the
  // folder cannot be opened.
  IoStatus Take(const char* dir);
  // Lets another holder in; nothing when none is held.
  void Release() { folder_.Reset(); }
  bool held() const { return folder_.fd >= 0; }

 private:
  FileCloser folder_;  // the locked folder, open for reading
};

// The folder part of `path` with its final '/' ("dir/" for "dir/FILE"),
// or "." for a name without one.
std::string FolderOf(const std::string& path);

// True when the file standing at `path` (`file`, as lstat gave it) is
// another user's in a folder with the sticky bit that is not this user's
// either: the system lets this user neither remove it nor rename another
// file over it (a shared folder such as /tmp).
bool KeptByStickyFolder(const std::string& path, const struct stat& file);

// True when `list` (followed through links) is the very file (device and
// inode) that stands under `name` (not followed: a link there is a file of
// its own, which is never written through).
bool SameFile(const char* list, const char* name);

}  // namespace quendral
