#include "terminal/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "support/pty.h"

namespace quendral {
namespace {

using test::Spawn;
using test::WaitStatus;

bool IsDevNull(int fd) {
  struct stat got {};
  struct stat null {};
  return ::fstat(fd, &got) == 0 && ::stat("/dev/null", &null) == 0 && got.st_rdev == null.st_rdev &&
         S_ISCHR(got.st_mode);
}

TEST(PrepareProcess, OpensClosedStandardDescriptorsOnDevNull) {
  const struct { std::vector<int> closed; } cases[] = {{{0}}, {{1}}, {{2}}, {{0, 2}}, {{0, 1, 2}}};
  for (const auto& c : cases) {
    const pid_t child = Spawn([&c] {
      for (int fd : c.closed) ::close(fd);
      PrepareProcess();
      int bad = 0;
      // Each one closed here is /dev/null now, standard input opened for
      // reading, the other two for writing. The descriptors left open are
      // the test's own, in whatever mode it was started with.
      for (int fd : c.closed) {
        const int wanted = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        if (!IsDevNull(fd) || (::fcntl(fd, F_GETFL) & O_ACCMODE) != wanted) bad |= 1 << fd;
      }
      // A file opened now takes no standard descriptor's place.
      const int next = ::open(".", O_RDONLY);
      if (next <= STDERR_FILENO) bad |= 8;
      return bad;
    });
    const int status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed " << c.closed.size() << " from " << c.closed[0];
  }
}

TEST(PrepareProcess, AGoneReaderFailsTheWrite) {
  const pid_t child = Spawn([] {
    PrepareProcess();
    int fds[2];
    if (::pipe(fds) != 0) return 2;
    ::close(fds[0]);
    return ::write(fds[1], "x", 1) < 0 && errno == EPIPE ? 0 : 1;
  });
  const int status = WaitStatus(child);
  // A child killed by SIGPIPE never returns from the write, so it shows up here and not as exit
  // status 1.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quendral
