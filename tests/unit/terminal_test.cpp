/*
 * Checks how the environment decides colour, the Esc delay and UTF-8, and how the consoles that
 * OpenConsole gives behave on a terminal and on piped input. The environment tests are plain
 * tables. The console tests run the console in a child process whose standard streams are a
 * pseudo-terminal or pipes, while the parent types, resizes or sends signals. The child writes
 * what it saw to a separate report pipe, so that its findings never mix with what the console
 * draws. The parent reads that pipe only after its own write end is closed and the child has
 * ended.
 */
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <chrono>

#include "services/keys.h"
#include "support/pty.h"
#include "support/quit_status.h"

namespace quendral {
namespace {

using test::Pty;
using test::SameModes;
using test::Spawn;
using test::WaitStatus;
using test::WaitUntilSleeping;

// Any non-empty NO_COLOR turns colour off, "0" included, while an empty one counts as unset.
// Without it, TERM decides: unset, empty and "dumb" give no colour.
TEST(DisplayEnvironment, Colour) {
  struct Case {
    const char* no_color;
    const char* term;
    bool colour;
  } cases[] = {
      {nullptr, "xterm-256color", true},
      {"", "xterm", true},
      {"1", "xterm", false},
      {"0", "linux", false},
      {nullptr, "dumb", false},
      {nullptr, nullptr, false},
      {nullptr, "", false},
      {nullptr, "screen", true},
  };
  for (const Case& c : cases) {
    DisplayEnvironment env;
    env.no_color = c.no_color;
    env.term = c.term;
    EXPECT_EQ(ColourWanted(env), c.colour) << "NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
                                           << " TERM=" << (c.term ? c.term : "(unset)");
  }
}

// Only a whole number from 0 to 10000 is taken, as milliseconds: "25" gives 0.025 s and "10000"
// gives 10 s. Anything else, such as 10001, a sign, a unit or a number too big for an integer,
// falls back to 0.4 s.
TEST(DisplayEnvironment, EscDelayInMilliseconds) {
  struct Case {
    const char* escdelay;
    double seconds;
  } cases[] = {
      {nullptr, 0.4}, {"", 0.4},      {"25", 0.025},  {"0", 0},
      {"1000", 1},    {"10000", 10},  {"10001", 0.4}, {"-5", 0.4},
      {"abc", 0.4},   {"100ms", 0.4}, {"1.5", 0.4},   {"99999999999999999999", 0.4},
  };
  for (const Case& c : cases) {
    DisplayEnvironment env;
    env.escdelay = c.escdelay;
    EXPECT_DOUBLE_EQ(EscDelaySeconds(env), c.seconds)
        << "ESCDELAY=" << (c.escdelay ? c.escdelay : "(unset)");
  }
}

// A known codeset settles the answer. When it is null, the first non-empty variable does: "C" in
// LC_ALL beats a UTF-8 LANG, but an empty LC_ALL is passed over in favour of LC_CTYPE.
TEST(DisplayEnvironment, Utf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* codeset;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", "UTF-8", true},
      {nullptr, nullptr, "C", "ANSI_X3.4-1968", false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", "ISO-8859-1", false},
      // A locale the C library lacks: the name decides, LC_ALL before LC_CTYPE before LANG.
      {nullptr, nullptr, "en_US.UTF-8", nullptr, true},
      {nullptr, nullptr, "en_US.utf8", nullptr, true},
      {"C", nullptr, "en_US.UTF-8", nullptr, false},
      {"", "fr_FR.UTF-8", "C", nullptr, true},
      {nullptr, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    DisplayEnvironment env;
    env.lc_all = c.lc_all;
    env.lc_ctype = c.lc_ctype;
    env.lang = c.lang;
    EXPECT_EQ(Utf8Wanted(env, c.codeset), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-") << " codeset " << (c.codeset ? c.codeset : "unknown");
  }
}

// The keys both consoles must read from the same bytes; the last key, Ä,
// comes in UTF-8 from the terminal and as its code page byte in a script.
constexpr std::string_view kKeyBytes = "ab\r\x1b[A\x1b[3~\x1bOP";
// Seven codes, each with the space that ReportKeys puts after it. The three escape sequences give
// 5, 7 and 28; the last, 142, is 0x8E, the code page byte for Ä, which the terminal sends as C3
// 84.
constexpr std::string_view kKeysRead = "97 98 13 5 7 28 142 ";

void Report(int fd, const std::string& text) {
  [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
}

// Reads until end of file, which comes only when every write end is closed. A caller that still
// holds its own write end would wait here forever.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Reads with a timeout of 0, which means waiting without limit, so the caller must know that
// `count` keys are coming.
void ReportKeys(Console& console, int count, int fd) {
  for (int i = 0; i < count; ++i) {
    const std::optional<int> key = console.ReadKey(0);
    Report(fd, (key ? std::to_string(*key) : "none") + " ");
  }
}

// Both ends of a pipe, closed at the latest by the destructor. After the fork each process has its
// own copies, and closing one in the parent leaves the child's open. A closed end is set to -1, so
// closing it again does nothing.
struct Pipe {
  Pipe() { [[maybe_unused]] int ok = ::pipe(fds); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void CloseWrite() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(TerminalConsole, DrawsBeforeWaitingReadsKeysAndEndsOnSigterm) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  Pipe report;
  const pid_t child = Spawn([&] {
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    const int out = report.fds[1];
    Screen screen;
    std::unique_ptr<Console> console = OpenConsole(screen);
    // Only written to the screen buffer here; it reaches the terminal when the first ReadKey is
    // about to wait, which is what the parent checks before typing.
    screen.Write(0, 0, "HELLO");
    Report(out, console->IsColor() ? "colour " : "mono ");
    ReportKeys(*console, 7, out);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> timed = console->ReadKey(0.05);
    const auto waited = std::chrono::steady_clock::now() - start;
    // No key is due, so a key, or a return before the 50 ms are over, is reported as a different
    // word and fails the comparison.
    Report(out, timed ? "key " : waited >= std::chrono::milliseconds(50) ? "timeout " : "early ");
    console->Bell();
    screen.Write(1, 0, "WAITING");
    // SIGTERM must end the wait by quitting with 128 + 15 = 143. QuitStatus gives that status
    // back, so the child can still report it and then exit with 0.
    const int status = test::QuitStatus([&] { console->ReadKey(0); });
    Report(out, status == test::kReturned ? "no quit" : "quit " + std::to_string(status));
    return 0;
  });
  report.CloseWrite();
  EXPECT_NE(pty.Read("HELLO").find("HELLO"), std::string::npos) << "not drawn before the wait";
  pty.Type(std::string(kKeyBytes) + "\xc3\x84");
  pty.Read("WAITING");
  // WAITING is on the terminal before the child blocks, so the signal is held until it really
  // sleeps; sent sooner, it could miss the wait this test is about.
  ASSERT_TRUE(WaitUntilSleeping(child));
  ::kill(child, SIGTERM);
  const int status = WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(report.fds[0]), "colour " + std::string(kKeysRead) + "timeout quit 143");
  const std::string output = pty.Read("\x1b[2K");
  EXPECT_NE(output.find('\a'), std::string::npos) << "no bell";
  // In order: attributes reset, cursor shown, cursor moved to row 25, column 1, and that line
  // erased. The modes compared below must also be those from before the child started.
  EXPECT_NE(output.find("\x1b[0m\x1b[?25h\x1b[25;1H\x1b[2K"), std::string::npos) << "no goodbye";
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

TEST(TerminalConsole, DrawsWhileBusyAndAsksForRoomWhenSmall) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.Resize(20, 60);
  const pid_t child = Spawn([&] {
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    Screen screen;
    std::unique_ptr<Console> console = OpenConsole(screen);
    screen.Write(0, 0, "FIRST");
    // With no ReadKey in the loop, the frames, the new size and the quit on SIGTERM must all be
    // noticed through screen writes. The inner loop spins instead of sleeping, to stand for real
    // work.
    for (;;) {  // works without ever waiting for a key, redrawing now and then
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
      while (std::chrono::steady_clock::now() < until) {
      }
      screen.Write(2, 0, "BUSY");
    }
    return 1;
  });
  EXPECT_NE(
      pty.Read("(now 60x20)").find("Please enlarge the terminal to at least 80x24 (now 60x20)."),
      std::string::npos);
  // While the terminal is too small the request for room takes the place of the screen's content,
  // so FIRST must not have been sent.
  EXPECT_EQ(pty.output.find("FIRST"), std::string::npos);
  pty.Resize(25, 80);
  ::kill(child, SIGWINCH);
  EXPECT_NE(pty.Read("BUSY").find("BUSY"), std::string::npos) << "no frame while busy";
  ::kill(child, SIGTERM);
  const int status = WaitStatus(child);
  // A normal exit with status 143, not a death by the signal itself: WIFEXITED would be false for
  // that.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
}

// A state flushed just after another frame (a pass's last one) is not
// replaced before a frame interval has passed.
TEST(TerminalConsole, AFlushedFrameComesAFrameIntervalAfterTheLast) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  Pipe report;
  const pid_t child = Spawn([&] {
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    Screen screen;
    std::unique_ptr<Console> console = OpenConsole(screen);
    // Timed from before the first flush, so that a child held up between
    // the two flushes on a loaded machine still sees the whole interval.
    const auto start = std::chrono::steady_clock::now();
    screen.Write(0, 0, "ONE");
    console->Flush();
    screen.Write(0, 0, "TWO");
    console->Flush();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The second Flush has to hold the child back until the interval has passed; 30 ms is the
    // least the test accepts for both flushes together.
    Report(report.fds[1], waited >= std::chrono::milliseconds(30) ? "paced" : "at once");
    return 0;
  });
  report.CloseWrite();
  EXPECT_NE(pty.Read("TWO").find("ONE"), std::string::npos);
  const int status = WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(report.fds[0]), "paced");
}

TEST(ScriptConsole, KeysFromStandardInputEscAtTheEnd) {
  Pipe in, out, err, report;
  const pid_t child = Spawn([&] {
    ::dup2(in.fds[0], STDIN_FILENO);
    ::dup2(out.fds[1], STDOUT_FILENO);
    ::dup2(err.fds[1], STDERR_FILENO);
    // The child inherited a write end of its own standard input. Left open, it would keep the end
    // of the script from ever being seen.
    in.CloseWrite();
    ::setenv("TERM", "xterm", 1);
    ::setenv("NO_COLOR", "1", 1);
    const int fd = report.fds[1];
    Screen screen;
    std::unique_ptr<Console> console = OpenConsole(screen);
    screen.Write(0, 0, "HELLO");
    Report(fd, console->IsColor() ? "colour " : "mono ");
    console->DropPendingKeys();  // keeps every key of the script
    ReportKeys(*console, 7, fd);
    // All seven keys are used up by now. From here each read must give Esc (27) at once, even the
    // one allowed to wait 5 seconds.
    const auto start = std::chrono::steady_clock::now();
    ReportKeys(*console, 1, fd);
    const std::optional<int> timed = console->ReadKey(5);
    const auto waited = std::chrono::steady_clock::now() - start;
    Report(fd, (timed ? std::to_string(*timed) : "none") + " ");
    Report(fd, waited < std::chrono::seconds(1) ? "at once" : "waited");
    console->Bell();
    console->Flush();
    console->Diagnostic("open error TEMP1.DBF (13)");
    return 0;
  });
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();
  report.CloseWrite();
  // The few bytes fit in the pipe's buffer, so this does not depend on when the child reads.
  // Closing the end afterwards marks the end of the script.
  Report(in.fds[1], std::string(kKeyBytes) + "\x8e");
  in.CloseWrite();
  const int status = WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(report.fds[0]), "mono " + std::string(kKeysRead) + "27 27 at once");
  EXPECT_EQ(ReadAll(out.fds[0]), "") << "drawn to standard output";
  EXPECT_EQ(ReadAll(err.fds[0]), "open error TEMP1.DBF (13)\n");
}

}  // namespace
}  // namespace quendral
