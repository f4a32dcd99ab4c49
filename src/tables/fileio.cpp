/*
 * Wraps POSIX file calls so that failures come back as error numbers or an IoStatus. The read and
 * write loops carry on after short transfers and interrupted calls. OpenRegular and FolderLock
 * hold a fresh descriptor in a FileCloser while they check it, so an early return closes it. A
 * replacement goes through Create, writes to its descriptor, Name, Close and PutInPlace in that
 * order: Name needs the descriptor still open, and PutInPlace renames the partial name.
 */
#include "tables/fileio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quendral {

int ReadAll(int fd, void* data, size_t size, off_t offset) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = RetryOnEintr([&] { return ::pread(fd, at, size, offset); });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, const void* data, size_t size, off_t offset) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = RetryOnEintr([&] { return ::pwrite(fd, at, size, offset); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = RetryOnEintr([&] { return ::write(fd, at, size); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

void WriteAllSignalSafe(int fd, const void* data, size_t size) {
  const int saved_errno = errno;
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = RetryOnEintr([&] { return ::write(fd, at, size); });
    if (n < 0) {
      // A full non-blocking descriptor is waited for up to 1000 ms, then written again; a timeout
      // or a failed poll ends the loop with the rest unwritten.
      if (errno == EAGAIN) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, 1000) > 0) continue;
      }
      break;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  errno = saved_errno;
}

FileCloser::~FileCloser() {
  if (fd >= 0) ::close(fd);
}

void FileCloser::Reset(int descriptor) {
  if (fd >= 0) ::close(fd);
  fd = descriptor;
}

int FileCloser::Release() {
  const int taken = fd;
  fd = -1;
  return taken;
}

int FileCloser::Close() {
  if (fd < 0) return 0;
  // Release sets fd to -1 before the close, so the destructor does not repeat a failed close on a
  // number that may by then belong to another file.
  const int result = ::close(Release());
  return result == 0 ? 0 : errno;
}

namespace {
const char kNotRegular[] = "not a regular file";
}  // namespace

IoStatus OpenRegular(const char* path, int flags, int& fd, bool follow_links) {
  fd = -1;
  // O_NONBLOCK keeps the open from waiting on a FIFO for its other end; it is cleared below once
  // the file is known to be regular.
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
  FileCloser opened{::open(path, flags, 0666)};
  if (opened.fd < 0) {
    const int error = errno;
    // A FIFO without a reader or a socket refuses a non-blocking open.
    struct stat st {};
    if (error == ENXIO && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
      return {kOpenError, 0, kNotRegular};
    return {kOpenError, error};
  }
  struct stat st {};
  if (::fstat(opened.fd, &st) != 0) return {kOpenError, errno};
  if (!S_ISREG(st.st_mode)) return {kOpenError, 0, kNotRegular};
  const int mode = ::fcntl(opened.fd, F_GETFL);
  if (mode < 0 || ::fcntl(opened.fd, F_SETFL, mode & ~O_NONBLOCK) != 0) return {kOpenError, errno};
  fd = opened.Release();
  return {};
}

IoStatus CreateNew(const char* path, int flags, int& fd) {
  fd = -1;
  struct stat st {};
  if (::lstat(path, &st) == 0) {
    if (S_ISLNK(st.st_mode)) return {kOpenError, ELOOP};
    if (!S_ISREG(st.st_mode)) return {kOpenError, 0, kNotRegular};
    // ENOENT means the file went away after the lstat, which leaves the name just as free.
    if (::unlink(path) != 0 && errno != ENOENT) {
      if (errno == EPERM && st.st_uid != ::geteuid())
        return {kOpenError, 0, "another user's file stands there"};
      return {kOpenError, errno};
    }
  } else if (errno != ENOENT) {
    return {kOpenError, errno};
  }
  const int made =
      ::open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (made < 0) return {kOpenError, errno};
  fd = made;
  return {};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

namespace {

// An unnamed file in `path`'s folder, or -1 where the system makes none or
// could not name it (no /proc).
int OpenUnnamedBeside(const std::string& path) {
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  const std::string folder = FolderOf(path);
  // Leaving out O_EXCL is what lets linkat name an O_TMPFILE file later.
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

}  // namespace

IoStatus FileReplacement::Create(const std::string& path, const std::string& partial) {
  Discard();
  int fd = OpenUnnamedBeside(path);
  named_ = fd < 0;
  if (named_) {
    // pending_ is still false if this fails, so a later Discard does not remove a file that
    // already held the partial name.
    if (IoStatus status = OpenRegular(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, fd);
        !status.ok())
      return status;
  }
  file_.Reset(fd);
  path_ = path;
  partial_ = partial;
  pending_ = true;
  return {};
}

IoStatus FileReplacement::Name() {
  if (named_) return {};
  const std::string self = "/proc/self/fd/" + std::to_string(file_.fd);
  // AT_SYMLINK_FOLLOW links the open file itself and not the /proc entry; a partial name already
  // taken fails with EEXIST and is not overwritten.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, partial_.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return {StatusCode::kWriteError, errno};
  named_ = true;
  return {};
}

IoStatus FileReplacement::PutInPlace(FileCloser& replaced) {
  // Opened before the rename, since afterwards the path leads to the new file; when no old file
  // can be opened, replaced holds -1 and the rename still goes ahead.
  replaced.Reset(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (::rename(partial_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    replaced.Reset();
    return {StatusCode::kWriteError, error};
  }
  pending_ = false;
  return {};
}

void FileReplacement::Discard() {
  file_.Reset();
  if (pending_ && named_) (void)::unlink(partial_.c_str());
  pending_ = named_ = false;
}

IoStatus FolderLock::Take(const char* dir) {
  if (held()) return {};
  FileCloser folder{::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) return {kOpenError, errno};
  if (RetryOnEintr([&] { return ::flock(folder.fd, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno == EWOULDBLOCK) return {StatusCode::kFolderInUse, 0};
    return {kOpenError, errno};
  }
  // The lock lasts while this descriptor is open, so it moves into the member; left in the local
  // one, it would be dropped on return.
  folder_ = std::move(folder);
  return {};
}

bool KeptByStickyFolder(const std::string& path, const struct stat& file) {
  const uid_t me = ::geteuid();
  // Root is not bound by the sticky bit, and a file's owner may remove it whoever owns the folder.
  if (me == 0 || file.st_uid == me) return false;
  struct stat folder {};
  return ::stat(FolderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
         folder.st_uid != me;
}

bool SameFile(const char* list, const char* name) {
  struct stat a {
  }, b{};
  return ::stat(list, &a) == 0 && ::lstat(name, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace quendral
