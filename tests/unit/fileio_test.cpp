#include "tables/fileio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A call that a signal cuts short is made again; any other failure, and a
// success, is handed back at once with its errno.
TEST(RetryOnEintr, RetriesOnlyACallCutShortBySignal) {
  struct Case {
    const char* name;
    std::vector<int> errors;  // each call's errno in turn; 0: it succeeds
    int calls;
    long result;
    int error;
  };
  for (const Case& c :
       {Case{"succeeds at once", {0}, 1, 7, 0}, Case{"cut short twice", {EINTR, EINTR, 0}, 3, 7, 0},
        Case{"fails", {EIO}, 1, -1, EIO},
        Case{"cut short, then fails", {EINTR, ENOSPC}, 2, -1, ENOSPC}}) {
    int calls = 0;
    errno = 0;
    const long result = RetryOnEintr([&]() -> long {
      errno = c.errors[static_cast<size_t>(calls++)];
      return errno == 0 ? 7 : -1;
    });
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

// All the bytes asked for, or an error: a file that ends first is EIO,
// never a success with fewer bytes.
TEST(ReadAll, GivesEveryByteOrAnError) {
  TempDir dir;
  WriteFile("TEN", "0123456789");
  FileCloser file{::open("TEN", O_RDONLY)};
  ASSERT_GE(file.fd, 0);
  struct Case {
    const char* name;
    int fd;
    size_t size;
    off_t offset;
    int error;
    std::string bytes;
  };
  for (const Case& c :
       {Case{"inside", file.fd, 4, 3, 0, "3456"}, Case{"up to the end", file.fd, 3, 7, 0, "789"},
        Case{"past the end", file.fd, 4, 8, EIO, ""}, Case{"at the end", file.fd, 1, 10, EIO, ""},
        Case{"nothing asked", file.fd, 0, 10, 0, ""}, Case{"no descriptor", -1, 1, 0, EBADF, ""}}) {
    std::string got(c.size, '?');
    EXPECT_EQ(ReadAll(c.fd, got.data(), c.size, c.offset), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(got, c.bytes) << c.name;
    }
  }
}

// The name holds the old file until the one rename, and the new one after
// it; the old one's bytes stay readable through `replaced`.
TEST(FileReplacement, TakesThePlaceInOneStep) {
  TempDir dir;
  WriteFile("R.TXT", "old");
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Create("R.TXT", "R.TXT.partial").ok());
  ASSERT_EQ(WriteAll(replacement.fd(), "new", 3), 0);
  EXPECT_EQ(ReadFile("R.TXT"), "old");
  ASSERT_TRUE(replacement.Name().ok());
  EXPECT_TRUE(replacement.named());
  EXPECT_EQ(ReadFile("R.TXT.partial"), "new");
  ASSERT_TRUE(replacement.Close().ok());
  FileCloser replaced;
  ASSERT_TRUE(replacement.PutInPlace(replaced).ok());
  EXPECT_FALSE(replacement.pending());
  EXPECT_EQ(ReadFile("R.TXT"), "new");
  EXPECT_FALSE(std::filesystem::exists("R.TXT.partial"));
  char old[4] = {};
  EXPECT_EQ(ReadAll(replaced.fd, old, 3, 0), 0);
  EXPECT_STREQ(old, "old");
}

// Dropped at any step before the rename, the new file is gone and the old
// one as it was.
TEST(FileReplacement, DroppedBeforeTheRenameLeavesTheOldFile) {
  for (const int steps : {0, 1, 2}) {  // written; and named; and closed
    TempDir dir;
    WriteFile("R.TXT", "old");
    {
      FileReplacement replacement;
      ASSERT_TRUE(replacement.Create("R.TXT", "R.TXT.partial").ok());
      ASSERT_EQ(WriteAll(replacement.fd(), "new", 3), 0);
      if (steps >= 1) {
        ASSERT_TRUE(replacement.Name().ok());
      }
      if (steps >= 2) {
        ASSERT_TRUE(replacement.Close().ok());
      }
    }
    EXPECT_EQ(ReadFile("R.TXT"), "old") << steps;
    EXPECT_FALSE(std::filesystem::exists("R.TXT.partial")) << steps;
  }
}

// A partial name that is taken fails the naming, and the old file stays.
TEST(FileReplacement, ATakenPartialNameIsAnError) {
  TempDir dir;
  WriteFile("R.TXT", "old");
  std::filesystem::create_directory("R.TXT.partial");
  FileReplacement replacement;
  const IoStatus made = replacement.Create("R.TXT", "R.TXT.partial");
  if (made.ok()) {  // unnamed: the name is taken when it is given
    EXPECT_EQ(replacement.Name().error, EEXIST);
  } else {
    EXPECT_EQ(made.error, EEXIST);
  }
  replacement.Discard();
  EXPECT_EQ(ReadFile("R.TXT"), "old");
  EXPECT_TRUE(std::filesystem::is_directory("R.TXT.partial"));
}

void MakeSocket(const char* path) {
  FileCloser sock{::socket(AF_UNIX, SOCK_STREAM, 0)};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// A work file is always made new: what stood under its name is replaced
// (its other names keep their data) or refused, and never written through.
TEST(CreateNew, ReplacesAFileAndRefusesAllElse) {
  TempDir dir;
  WriteFile("OWN", "an old work file");
  WriteFile("READONLY", "a read-only old one");
  ASSERT_EQ(::chmod("READONLY", 0444), 0);
  WriteFile("KEEP", "the user's file");
  std::filesystem::create_hard_link("KEEP", "LINKED");
  std::filesystem::create_symlink("KEEP", "SYMLINK");
  std::filesystem::create_directory("DIR");
  ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
  struct Case {
    const char* path;
    StatusCode code;
    int error;
  } cases[] = {
      {"NEW", StatusCode::kOk, 0},      {"OWN", StatusCode::kOk, 0},
      {"READONLY", StatusCode::kOk, 0}, {"LINKED", StatusCode::kOk, 0},
      {"SYMLINK", kOpenError, ELOOP},   {"DIR", kOpenError, 0},
      {"FIFO", kOpenError, 0},          {"MISSING/FILE", kOpenError, ENOENT},
  };
  const mode_t umask_now = ::umask(022);
  ::umask(umask_now);
  for (const Case& c : cases) {
    int fd = -2;
    const IoStatus status = CreateNew(c.path, O_RDWR, fd);
    EXPECT_EQ(status.code, c.code) << c.path;
    EXPECT_EQ(status.error, c.error) << c.path;
    if (!status.ok()) {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_TRUE(status.retry_offered()) << c.path;
      continue;
    }
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 0) << c.path;
    EXPECT_EQ(st.st_nlink, 1u) << c.path;
    EXPECT_EQ(st.st_mode & 07777, 0600 & ~umask_now) << c.path;
    EXPECT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(ReadFile(c.path), "new") << c.path;
  }
  EXPECT_EQ(ReadFile("KEEP"), "the user's file");
  EXPECT_TRUE(std::filesystem::is_symlink("SYMLINK"));
  EXPECT_TRUE(std::filesystem::is_directory("DIR"));
  EXPECT_TRUE(std::filesystem::is_fifo("FIFO"));
}

// Only a regular file is opened, and opening never waits: a FIFO without a
// reader, a socket, a device or a folder is an open error at once.
TEST(OpenRegular, RefusesAllButARegularFile) {
  TempDir dir;
  WriteFile("FILE", "bytes");
  std::filesystem::create_directory("DIR");
  ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
  MakeSocket("SOCKET");
  std::filesystem::create_symlink("FILE", "LINK");
  struct Case {
    const char* path;
    int flags;
    bool follow_links;
    StatusCode code;
    int error;
  } cases[] = {
      {"FILE", O_RDONLY, false, StatusCode::kOk, 0},
      {"FILE", O_RDWR, false, StatusCode::kOk, 0},
      {"NEW", O_RDWR | O_CREAT | O_TRUNC, false, StatusCode::kOk, 0},
      {"MISSING", O_RDONLY, false, StatusCode::kOpenError, ENOENT},
      {"DIR", O_RDONLY, false, StatusCode::kOpenError, 0},
      {"DIR", O_WRONLY | O_CREAT | O_TRUNC, false, StatusCode::kOpenError, EISDIR},
      {"FIFO", O_WRONLY, false, StatusCode::kOpenError, 0},
      {"FIFO", O_RDONLY, false, StatusCode::kOpenError, 0},
      {"FIFO", O_RDWR | O_CREAT | O_TRUNC, false, StatusCode::kOpenError, 0},
      {"SOCKET", O_WRONLY, false, StatusCode::kOpenError, 0},
      {"/dev/null", O_WRONLY, false, StatusCode::kOpenError, 0},
      {"LINK", O_RDONLY, false, StatusCode::kOpenError, ELOOP},
      {"LINK", O_RDONLY, true, StatusCode::kOk, 0},
  };
  for (const Case& c : cases) {
    int fd = -2;
    const IoStatus status = OpenRegular(c.path, c.flags, fd, c.follow_links);
    EXPECT_EQ(status.code, c.code) << c.path << " " << c.flags;
    EXPECT_EQ(status.error, c.error) << c.path << " " << c.flags;
    if (status.ok()) {
      EXPECT_GE(fd, 0) << c.path;
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path << ": left non-blocking";
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_TRUE(status.retry_offered()) << c.path;
      if (c.error == 0) {
        EXPECT_EQ(status.reason, "not a regular file") << c.path;
      }
    }
  }
  EXPECT_EQ(ReadFile("FILE"), "bytes");
}

// What another process gets when it tries the lock on the folder `dir`
// (a second run): the status code, as its exit status.
StatusCode TakenByAnotherProcess(const char* dir) {
  const pid_t child = ::fork();
  if (child == 0) {
    FolderLock lock;
    ::_exit(static_cast<int>(lock.Take(dir).code));
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "no child process";
    return StatusCode::kOk;
  }
  return static_cast<StatusCode>(WEXITSTATUS(status));
}

// The lock belongs to an open folder: a second taker, in this process or
// another (a second run), is told the folder is in use until it is let go.
TEST(FolderLock, OneHolderAtATime) {
  TempDir dir;
  FolderLock first, second;
  EXPECT_EQ(TakenByAnotherProcess("."), StatusCode::kOk) << "nobody holds it yet";
  ASSERT_TRUE(first.Take(".").ok());
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(first.Take(".").ok()) << "held already";
  const IoStatus busy = second.Take(".");
  EXPECT_EQ(busy.code, StatusCode::kFolderInUse);
  EXPECT_TRUE(busy.retry_offered());
  EXPECT_STREQ(busy.what(), "another run is using this folder");
  EXPECT_FALSE(second.held());
  EXPECT_EQ(TakenByAnotherProcess("."), StatusCode::kFolderInUse);
  first.Release();
  EXPECT_FALSE(first.held());
  EXPECT_EQ(TakenByAnotherProcess("."), StatusCode::kOk) << "released";
  EXPECT_TRUE(second.Take(".").ok());
  EXPECT_EQ(TakenByAnotherProcess("."), StatusCode::kFolderInUse);
  FolderLock missing;
  EXPECT_EQ(missing.Take("MISSING").code, StatusCode::kOpenError);
  EXPECT_FALSE(missing.held());
}

TEST(SameFile, ByDeviceAndInode) {
  TempDir dir;
  WriteFile("LIST", "a list");
  WriteFile("COPY", "a list");
  std::filesystem::create_hard_link("LIST", "HARD");
  std::filesystem::create_symlink("LIST", "SOFT");
  EXPECT_TRUE(SameFile("LIST", "LIST"));
  EXPECT_TRUE(SameFile("LIST", "HARD"));
  EXPECT_TRUE(SameFile("SOFT", "LIST"));   // the list is followed through a link
  EXPECT_FALSE(SameFile("LIST", "SOFT"));  // a link in a work file's place is not written through
  EXPECT_FALSE(SameFile("LIST", "COPY"));
  EXPECT_FALSE(SameFile("LIST", "MISSING"));
}

TEST(FileCloser, OwnsOneDescriptor) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  FileCloser read_end{pipe_fds[0]};
  {
    FileCloser write_end{pipe_fds[1]};
    FileCloser moved = std::move(write_end);
    EXPECT_EQ(write_end.fd, -1);
    EXPECT_EQ(moved.fd, pipe_fds[1]);
  }
  // The write end is closed: the read end sees the end of the pipe.
  char byte;
  EXPECT_EQ(::read(read_end.fd, &byte, 1), 0);
  EXPECT_EQ(read_end.Close(), 0);
  EXPECT_EQ(read_end.fd, -1);
  EXPECT_EQ(read_end.Close(), 0);  // nothing held, nothing closed
}

TEST(WriteAllSignalSafe, WritesEverythingAndKeepsErrno) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  FileCloser read_end{pipe_fds[0]}, write_end{pipe_fds[1]};
  errno = EDOM;
  WriteAllSignalSafe(write_end.fd, "goodbye", 7);
  EXPECT_EQ(errno, EDOM);
  char got[8] = {};
  EXPECT_EQ(::read(read_end.fd, got, sizeof got), 7);
  EXPECT_STREQ(got, "goodbye");
  read_end.Reset();
  ::signal(SIGPIPE, SIG_IGN);
  WriteAllSignalSafe(write_end.fd, "x", 1);  // EPIPE: given up on quietly
  ::signal(SIGPIPE, SIG_DFL);
  EXPECT_EQ(errno, EDOM);
}

}  // namespace
}  // namespace quendral
