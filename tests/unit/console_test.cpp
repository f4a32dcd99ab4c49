// The contract of services/console.h, checked the same way against every
// console: the test fake, the script console reading a pipe and the
// terminal console on a pseudo-terminal. The real consoles run in a child
// process (they take over standard input and output); the test types into
// them while they wait and reports what each read returned and how long it
// took. The fake runs on its own clock.
#include "services/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "services/keys.h"
#include "services/screen.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/pty.h"
#include "terminal/terminal.h"

namespace quendral {
namespace {

// A time-out no correct read comes near; a read that returns before half of
// it did not wait for it, even on a loaded machine.
constexpr double kLong = 20;
constexpr double kShort = 0.1;

// One step of a session: a read with its time-out (<= 0: none), or a Flush.
struct Step {
  bool flush = false;
  double seconds = 0;
};
Step Read(double seconds = 0) { return {false, seconds}; }
Step Flush() { return {true, 0}; }

// Something the test does while the console waits in read number `read`:
// types `bytes`, or ends the input when `bytes` is empty.
struct Late {
  int read;
  std::string bytes;
};

struct Session {
  std::string typed;  // there before the first read, as ASCII keys
  std::vector<Late> late;
  std::vector<Step> steps;
};

struct Got {
  std::optional<int> key;
  double seconds;
  bool ran_out;  // KeysRanOut after the read
};

// --- the fake ---------------------------------------------------------------

// The fake is given every key up front. A late key comes half a second
// after the reads before it have run out: those past the typed keys.
double FakeDelay(const Session& session, const Late& late) {
  double delay = 0.5;
  int read = 0;
  for (const Step& step : session.steps) {
    if (step.flush) continue;
    if (read == late.read) break;
    if (read >= static_cast<int>(session.typed.size()) && step.seconds > 0) delay += step.seconds;
    ++read;
  }
  return delay;
}

struct FakeBench {
  static std::vector<Got> Run(const Session& session) {
    test::FakeClock clock;
    test::FakeConsole console(&clock);
    console.Type(session.typed);
    for (const Late& late : session.late) {
      double delay = FakeDelay(session, late);
      for (char ch : late.bytes) {
        console.Push(static_cast<unsigned char>(ch), delay);
        delay = 0;
      }
    }
    std::vector<Got> got;
    for (const Step& step : session.steps) {
      if (step.flush) {
        console.Flush();
        continue;
      }
      const double start = clock.Seconds();
      const std::optional<int> key = console.ReadKey(step.seconds);
      got.push_back({key, clock.Seconds() - start, console.KeysRanOut()});
    }
    return got;
  }
};

// --- the real consoles, in a child process ----------------------------------

struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) fds[0] = fds[1] = -1;
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
  void Close(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
  int fds[2];
};

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// In the child: runs the steps, telling `progress` the number of each read
// before it starts and writing to `report` a line per read: key (-1 for
// none), seconds and KeysRanOut.
int RunSteps(const Session& session, int progress, int report) {
  ::alarm(60);  // a read that never returns ends the child
  Screen screen;
  std::unique_ptr<Console> console = OpenConsole(screen);
  char read_number = 0;
  for (const Step& step : session.steps) {
    if (step.flush) {
      console->Flush();
      continue;
    }
    WriteAll(progress, std::string_view(&read_number, 1));
    ++read_number;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> key = console->ReadKey(step.seconds);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    WriteAll(report, std::to_string(key ? *key : -1) + " " + std::to_string(took.count()) + " " +
                         (console->KeysRanOut() ? "1" : "0") + "\n");
  }
  return 0;
}

// In the test: reads what comes on `fd` until `done` says so or `fd`
// ends; everything that comes on `drain` meanwhile is read and dropped, so
// that a console drawing to it never blocks.
template <class Done>
void ReadUntil(int fd, int drain, std::string& text, Done done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < give_up) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {drain, POLLIN, 0}};
    if (::poll(fds, drain >= 0 ? 2 : 1, 1000) <= 0) continue;
    char buffer[4096];
    if (drain >= 0 && (fds[1].revents & POLLIN)) {
      [[maybe_unused]] ssize_t ignored = ::read(drain, buffer, sizeof buffer);
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      text.append(buffer, static_cast<size_t>(n));
    }
  }
}

std::vector<Got> ParseReport(const std::string& text) {
  std::vector<Got> got;
  std::istringstream lines(text);
  int key;
  double seconds;
  int ran_out;
  while (lines >> key >> seconds >> ran_out)
    got.push_back({key < 0 ? std::nullopt : std::optional<int>(key), seconds, ran_out != 0});
  return got;
}

// The part of a bench for a real console that does not depend on where its
// keys come from. `Input` has Type(bytes), End() and the fd to drain.
template <class Input>
std::vector<Got> RunInChild(const Session& session, Input& input) {
  Pipe progress, report;
  input.Type(session.typed);
  const pid_t child = test::Spawn([&] {
    input.InChild();
    progress.Close(0);
    report.Close(0);
    return RunSteps(session, progress.fds[1], report.fds[1]);
  });
  progress.Close(1);
  report.Close(1);
  std::string started;
  for (const Late& late : session.late) {
    ReadUntil(progress.fds[0], input.Drain(), started,
              [&] { return started.size() > static_cast<size_t>(late.read); });
    test::WaitUntilSleeping(child);
    if (late.bytes.empty())
      input.End();
    else
      input.Type(late.bytes);
  }
  std::string text;
  ReadUntil(report.fds[0], input.Drain(), text, [] { return false; });
  const int status = test::WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return ParseReport(text);
}

// Keys on standard input from a pipe; standard output goes nowhere.
struct PipeInput {
  void Type(std::string_view bytes) { WriteAll(keys.fds[1], bytes); }
  void End() { keys.Close(1); }
  int Drain() const { return -1; }
  void InChild() {
    ::dup2(keys.fds[0], STDIN_FILENO);
    keys.Close(0);
    keys.Close(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  Pipe keys;
};

struct ScriptBench {
  static std::vector<Got> Run(const Session& session) {
    PipeInput input;
    return RunInChild(session, input);
  }
};

// Standard input and output on a pseudo-terminal; the end of input is the
// terminal hanging up (its other side closed). The terminal is raw from the
// start, as the console will make it, so that keys typed before the console
// opens come through as they were typed.
struct PtyInput {
  PtyInput() {
    termios raw = pty.Modes();
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave, TCSANOW, &raw);
  }
  void Type(std::string_view bytes) { WriteAll(pty.master, bytes); }
  void End() {
    ::close(pty.master);
    pty.master = -1;
  }
  int Drain() const { return pty.master; }
  void InChild() {
    ::close(pty.master);  // else the hang-up would not reach the child
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
  }
  test::Pty pty;
};

struct TerminalBench {
  static std::vector<Got> Run(const Session& session) {
    PtyInput input;
    if (!input.pty.ok()) {
      ADD_FAILURE() << "no pseudo-terminal";
      return {};
    }
    return RunInChild(session, input);
  }
};

// --- the contract -------------------------------------------------------------

// What a read must give: a key or none, and whether it waited for its
// time-out (kFull), returned well before it (kEarly), or either (kAny).
enum class Wait { kAny, kEarly, kFull };
struct Want {
  std::optional<int> key;
  Wait wait = Wait::kAny;
};

struct Case {
  const char* name;
  Session session;
  std::vector<Want> reads;
};

const int kEsc = keys::kEsc;

const Case kCases[] = {
    {"keys come in the order typed, each as its code",
     {"ab\r", {}, {Read(), Read(), Read()}},
     {{'a'}, {'b'}, {keys::kEnter}}},
    {"a timed wait takes a key that is there at once",
     {"x", {}, {Read(kLong)}},
     {{'x', Wait::kEarly}}},
    {"a timed wait with no key runs out, and a key after it is still read",
     {"", {{1, "z"}}, {Read(kShort), Read()}},
     {{std::nullopt, Wait::kFull}, {'z'}}},
    {"a key that comes during a timed wait is read as it comes",
     {"", {{0, "k"}}, {Read(kLong)}},
     {{'k', Wait::kEarly}}},
    {"an untimed wait returns with the key that comes", {"", {{0, "k"}}, {Read()}}, {{'k'}}},
    {"Flush reads no key and loses none",
     {"ab", {}, {Flush(), Read(), Flush(), Read()}},
     {{'a'}, {'b'}}},
    {"once the input has ended every read is Esc at once, as often as asked",
     {"a", {{1, ""}}, {Read(), Read(), Read(kLong), Read(), Read(kLong)}},
     {{'a'}, {kEsc}, {kEsc, Wait::kEarly}, {kEsc}, {kEsc, Wait::kEarly}}},
    {"the end of input during a timed wait ends it at once with Esc",
     {"", {{0, ""}}, {Read(kLong), Read(kLong)}},
     {{kEsc, Wait::kEarly}, {kEsc, Wait::kEarly}}},
};

std::string Describe(const std::optional<int>& key) { return key ? std::to_string(*key) : "none"; }

template <class Bench>
class ConsoleContract : public ::testing::Test {};

using Benches = ::testing::Types<FakeBench, ScriptBench, TerminalBench>;
class BenchNames {
 public:
  template <class Bench>
  static std::string GetName(int) {
    if (std::is_same_v<Bench, FakeBench>) return "Fake";
    if (std::is_same_v<Bench, ScriptBench>) return "ScriptOnAPipe";
    return "TerminalOnAPty";
  }
};
TYPED_TEST_SUITE(ConsoleContract, Benches, BenchNames);

TYPED_TEST(ConsoleContract, KeysTimedWaitsAndTheEndOfInput) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Got> got = TypeParam::Run(c.session);
    ASSERT_EQ(got.size(), c.reads.size());
    size_t read = 0;
    for (const Step& step : c.session.steps) {
      if (step.flush) continue;
      const Want& want = c.reads[read];
      const double took = got[read].seconds;
      EXPECT_EQ(Describe(got[read].key), Describe(want.key)) << "read " << read;
      // No case types Esc: every Esc here stands for the end of the input.
      EXPECT_EQ(got[read].ran_out, want.key == kEsc) << "read " << read << ": KeysRanOut";
      if (want.wait == Wait::kEarly) {
        EXPECT_LT(took, step.seconds / 2) << "read " << read << " waited";
      } else if (want.wait == Wait::kFull) {
        EXPECT_GE(took, step.seconds * 0.99) << "read " << read << " ended early";
      }
      ++read;
    }
  }
}

}  // namespace
}  // namespace quendral
