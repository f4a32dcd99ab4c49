// A pseudo-terminal for the tests of the real terminal code: the test holds
// the master side, the code under test gets the slave side as its terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace quendral::test {

struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
      slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    Resize(25, 80);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master >= 0 && slave >= 0; }

  void Resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master, TIOCSWINSZ, &ws);
  }

  termios Modes() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }

  void Type(std::string_view bytes) const {
    [[maybe_unused]] ssize_t n = ::write(master, bytes.data(), bytes.size());
  }

  // Everything the program has sent, until `marker` has come (then returns
  // at once) or nothing came for `quiet_ms`.
  std::string Read(std::string_view marker = {}, int quiet_ms = 3000) {
    for (;;) {
      if (!marker.empty() && output.find(marker) != std::string::npos) return output;
      pollfd in{master, POLLIN, 0};
      if (::poll(&in, 1, quiet_ms) <= 0) return output;
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return output;
      output.append(buffer, static_cast<size_t>(n));
    }
  }

  int master = -1;
  int slave = -1;
  std::string output;  // all read from the master so far
};

inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs `body` in a child process, which ends with its result.
template <class Body>
pid_t Spawn(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

inline int WaitStatus(pid_t pid, int options = 0) {
  int status = 0;
  ::waitpid(pid, &status, options);
  return status;
}

// Blocks until the process sleeps (in the test: in its wait for input).
inline bool WaitUntilSleeping(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 5000; ++i) {
    std::ifstream stat(path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace quendral::test
