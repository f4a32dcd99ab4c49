/*
 * Checks that a TerminalSession puts a pseudo-terminal into raw mode and gives the old modes back
 * however the session ends: closed, ended or stopped by a signal, or crashed. Tests that end or
 * stop a process run the session in a child, which reports over the pty or a pipe when it is set
 * up; the parent waits for that before it sends a signal or a key. The child's exit status carries
 * the verdict, and the parent then compares the modes with those saved before the child started.
 * Script sessions, which read keys from a pipe, are held to the same signal rules.
 */
#include "terminal/tty.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>

#include "support/pty.h"
#include "terminal/process.h"

namespace quendral {
namespace {

using test::Pty;
using test::SameModes;
using test::Spawn;
using test::WaitStatus;
using test::WaitUntilSleeping;

// Sent whenever a session gives the terminal back; the move of the cursor that follows depends on
// the rows drawn.
constexpr std::string_view kGoodbye = "\x1b[0m\x1b[?25h";

// ASSERT_TRUE cannot stand in a function that returns a value, so a failed open is recorded with
// EXPECT_TRUE and its error text.
std::unique_ptr<TerminalSession> OpenOn(const Pty& pty) {
  std::string error;
  auto session = TerminalSession::Open(pty.slave, pty.slave, error);
  EXPECT_TRUE(session) << error;
  return session;
}

// A long pass that never waits for a key; a signal that fails to end it
// fails the test after a while instead of hanging it.
int Busy(TerminalSession&) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::atomic<long> turns{0};
  while (std::chrono::steady_clock::now() < end) turns.fetch_add(1, std::memory_order_relaxed);
  // Differs from 42 and from 128 plus a signal, so a pass that runs its full time fails the
  // caller's check.
  return 1;
}

// In a child: opens a session on the pty, says "ready", then does `then`.
// With `controlling`, the pty is the child's controlling terminal first, so
// that its signal keys reach the child.
template <class Then>
pid_t ChildWithSession(const Pty& pty, Then then, bool controlling = false) {
  return Spawn([&pty, then, controlling] {
    // TIOCSCTTY works for a session leader without a controlling terminal, so setsid has to come
    // first. Status 98 marks a failure here, 99 a session that did not open.
    if (controlling && (::setsid() < 0 || ::ioctl(pty.slave, TIOCSCTTY, 0) != 0)) return 98;
    std::string error;
    auto session = TerminalSession::Open(pty.slave, pty.slave, error);
    if (!session) return 99;
    // All 25 rows drawn on a terminal of 25: the goodbye then goes to row 25 and empties it.
    session->SetDrawnRows(25, 25);
    // Written after the open, so a parent that has read it can send signals to a session already
    // set up.
    session->Write("ready");
    // The result becomes the child's exit status. The session is destroyed on the way out, which
    // restores the modes for a child that returns normally.
    return then(*session);
  });
}

TEST(TerminalSession, RawModeWhileOpenAndModesBackAfter) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  {
    auto session = OpenOn(pty);
    const termios raw = pty.Modes();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | IEXTEN));
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C interrupts";
    EXPECT_EQ(raw.c_cc[VINTR], 3);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE) << "Ctrl-\\ is a key";
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE) << "Ctrl-Z is a key";
    // With these on, the terminal would keep Ctrl-S and Ctrl-Q for itself, swap or drop CR and LF,
    // and cut the eighth bit of each byte.
    EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(session->Size().rows, 25);
    EXPECT_EQ(session->Size().cols, 80);
    // With 24 rows drawn on 30, the goodbye moves to the row below them, 25.
    session->SetDrawnRows(24, 30);
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_EQ(pty.Read("H"), std::string(kGoodbye) + "\x1b[25;1H")
      << "colours reset, cursor shown, below the screen";
}

TEST(TerminalSession, GoodbyePutsThePromptWhereNothingScrolls) {
  struct Case {
    const char* name;
    int drawn, terminal;
    bool shaped;
    // What follows kGoodbye: a move to row drawn + 1 while the terminal has one, otherwise the
    // last row, emptied because it still holds part of the screen.
    const char* after_reset;
  } cases[] = {
      {"screen fills the terminal: last row, emptied", 25, 25, false, "\x1b[25;1H\x1b[2K"},
      {"24 rows on 24", 24, 24, false, "\x1b[24;1H\x1b[2K"},
      {"taller terminal: the row below the screen", 25, 40, false, "\x1b[26;1H"},
      {"nothing drawn: a new line", 0, 25, false, "\r\n"},
      {"cursor shape given back", 25, 30, true, "\x1b[0 q\x1b[26;1H"},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    {
      auto session = OpenOn(pty);
      session->SetDrawnRows(c.drawn, c.terminal);
      session->SetMode(DisplayMode::kCursorShaped, c.shaped);
      session->Write("ready");
    }
    // The whole output is compared, so a stray sequence between "ready" and the goodbye fails the
    // case too.
    EXPECT_EQ(pty.Read(c.after_reset, 500), "ready" + std::string(kGoodbye) + c.after_reset)
        << c.name;
  }
}

TEST(TerminalSession, OnlyOneAtATime) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  // Has to stay alive while the second open is tried, or there would be nothing to refuse.
  auto first = OpenOn(pty);
  std::string error;
  EXPECT_EQ(TerminalSession::Open(pty.slave, pty.slave, error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(TerminalSession, RefusesWhatIsNoTerminal) {
  int fds[2];
  // A pipe has no terminal modes to read, so the open must fail, with a message that speaks of
  // them.
  ASSERT_EQ(::pipe(fds), 0);
  std::string error;
  EXPECT_EQ(TerminalSession::Open(fds[0], fds[1], error), nullptr);
  EXPECT_NE(error.find("modes"), std::string::npos) << error;
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalSession, WaitTimesOutOrWakesForInput) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto session = OpenOn(pty);
  TerminalSession::Wakeup quiet = session->Wait(0.01);
  EXPECT_FALSE(quiet.input);
  EXPECT_FALSE(quiet.signal);
  char buffer[16];
  // -1 means no input yet; 0 is kept for the end of the input, as the script session's test shows.
  EXPECT_EQ(session->Read(buffer, sizeof buffer), -1) << "nothing ready";

  pty.Type("a\r");
  EXPECT_TRUE(session->Wait(5).input);
  ASSERT_EQ(session->Read(buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "a\r") << "CR stays CR";

  pty.Type("x");
  // Without this wait DropInput could run before the byte is there, and the next Wait would find
  // it.
  ASSERT_TRUE(session->Wait(5).input);  // arrived
  session->DropInput();
  EXPECT_FALSE(session->Wait(0.01).input);
}

TEST(TerminalSession, ResizeAsksForRefresh) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto session = OpenOn(pty);
  EXPECT_FALSE(session->TakeRefresh());
  // The size change signals the foreground processes of that pty, not this test, so SIGWINCH is
  // raised by hand. It has been handled before Wait begins, and Wait must still report it.
  pty.Resize(30, 100);
  ::raise(SIGWINCH);
  EXPECT_TRUE(session->Wait(5).signal);
  EXPECT_TRUE(session->TakeRefresh());
  EXPECT_FALSE(session->TakeRefresh()) << "once per signal";
  EXPECT_EQ(session->Size().rows, 30);
  EXPECT_EQ(session->Size().cols, 100);
  // A resize is no request to end; 0 stands for none.
  EXPECT_EQ(session->EndRequested(), 0);
}

TEST(TerminalSession, EndSignalWhileWaitingIsReportedToTheWait) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  const pid_t child = ChildWithSession(pty, [](TerminalSession& session) {
    const TerminalSession::Wakeup wakeup = session.Wait(10);
    return wakeup.signal && session.EndRequested() == SIGTERM ? 42 : 1;
  });
  pty.Read("ready");
  // "ready" is written before Wait is entered. A signal in that gap could find the session busy
  // and end the child with 128 + 15 = 143 in place of 42.
  ASSERT_TRUE(WaitUntilSleeping(child));
  ::kill(child, SIGTERM);
  const int status = WaitStatus(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42) << "ended by the caller, not by the handler";
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

TEST(TerminalSession, EndSignalWhileBusyRestoresAndExits) {
  // Every signal whose default action ends the process.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                  SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.Modes();
    // Busy does not call Wait or ask EndRequested, so the signal has to restore the terminal and
    // end the process by itself.
    const pid_t child = ChildWithSession(pty, Busy);
    pty.Read("ready");
    ::kill(child, sig);
    const int status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
    // SIGTERM, 15, gives 143. Even Linux's highest signal, 64, gives 192, which fits the eight
    // bits of an exit status.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << "signal " << sig;
    EXPECT_NE(pty.Read("\x1b[2K").find(std::string(kGoodbye) + "\x1b[25;1H\x1b[2K"),
              std::string::npos);
  }
}

// Reads PgDn as its bytes, then waits: Ctrl-C must end the wait as SIGINT.
int PgDnThenWait(TerminalSession& session) {
  char buffer[16];
  if (!session.Wait(10).input || session.Read(buffer, sizeof buffer) != 4) return 1;
  if (std::string(buffer, 4) != "\x1b[6~") return 2;
  // Tells the parent that PgDn has been read, so that Ctrl-C is typed during the second wait and
  // not before it.
  session.Write("key");
  const TerminalSession::Wakeup wakeup = session.Wait(10);
  return wakeup.signal && session.EndRequested() == SIGINT ? 42 : 3;
}

TEST(TerminalSession, CtrlCInterruptsAndPgDnIsAKey) {
  const struct {
    const char* name;
    int (*then)(TerminalSession&);
    int wanted;
  } cases[] = {
      {"PgDn read as its bytes, then Ctrl-C as SIGINT in a wait", PgDnThenWait, 42},
      {"Ctrl-C at once in a pass that reads no keys", Busy, 128 + SIGINT},
  };
  for (const auto& c : cases) {
    // A pty of its own: one whose controlling process has gone sends no
    // signal to the next session's.
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.Modes();
    const pid_t child = ChildWithSession(pty, c.then, /*controlling=*/true);
    pty.Read("ready");
    // Only this case has a handshake to make; Busy reads nothing and gets its Ctrl-C straight
    // after "ready".
    if (c.then == PgDnThenWait) {
      pty.Type("\x1b[6~");
      pty.Read("key");
      ASSERT_TRUE(WaitUntilSleeping(child));
    }
    // Byte 3 is the VINTR character, which the terminal turns into SIGINT for its foreground
    // processes. That is why the child needs the pty as its controlling terminal.
    pty.Type("\x03");
    const int status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.wanted) << c.name;
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << c.name;
  }
}

TEST(TerminalSession, ASignalTheParentIgnoredStaysIgnored) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  // Spawned directly, not through ChildWithSession, because SIGHUP has to be ignored before the
  // session opens and sets up its signals.
  const pid_t child = Spawn([&pty] {
    ::signal(SIGHUP, SIG_IGN);  // as under nohup
    std::string error;
    auto session = TerminalSession::Open(pty.slave, pty.slave, error);
    if (!session) return 99;
    session->Write("ready");
    return Busy(*session);
  });
  pty.Read("ready");
  ::kill(child, SIGHUP);
  ::kill(child, SIGTERM);
  const int status = WaitStatus(child);
  ASSERT_TRUE(WIFEXITED(status));
  // SIGHUP is sent first, so a session that handled it would end with 128 + 1 = 129 instead of
  // 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "SIGHUP ignored, SIGTERM handled";
}

TEST(ScriptSession, EndSignalsAsOnTheTerminal) {
  struct Case {
    const char* name;
    int (*then)(TerminalSession&);
    int wanted;
  } cases[] = {
      {"waiting",
       [](TerminalSession& session) {
         const TerminalSession::Wakeup wakeup = session.Wait(10);
         return wakeup.signal && session.EndRequested() == SIGUSR1 ? 42 : 1;
       },
       42},
      {"busy", Busy, 128 + SIGUSR1},
  };
  for (const Case& c : cases) {
    int keys[2];
    // A script session has no pty to say "ready" on, so the child reports through this second
    // pipe.
    int ready[2];
    ASSERT_EQ(::pipe(keys), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = Spawn([&] {
      // The write end of keys stays open and unused, so the wait sees neither a key nor the end of
      // the input and is left to the signal.
      auto session = TerminalSession::OpenScript(keys[0]);
      [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
      return c.then(*session);
    });
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // 42 marks the waiting case, where the child must be asleep in Wait before the signal is sent.
    if (c.wanted == 42) {
      ASSERT_TRUE(WaitUntilSleeping(child));
    }
    ::kill(child, SIGUSR1);
    const int status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.wanted) << c.name;
    for (int fd : {keys[0], keys[1], ready[0], ready[1]}) ::close(fd);
  }
}

TEST(ScriptSession, ReadsKeysUntilTheEnd) {
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  auto session = TerminalSession::OpenScript(keys[0]);
  char buffer[16];
  EXPECT_FALSE(session->Wait(0.01).input);
  EXPECT_EQ(session->Read(buffer, sizeof buffer), -1) << "nothing ready";
  ASSERT_EQ(::write(keys[1], "ab", 2), 2);
  ::close(keys[1]);
  EXPECT_TRUE(session->Wait(5).input);
  EXPECT_EQ(session->Read(buffer, sizeof buffer), 2);
  // With the write end closed and the bytes read, the pipe still counts as ready. Wait reports
  // input, and Read gives 0 for the end.
  EXPECT_TRUE(session->Wait(5).input);
  EXPECT_EQ(session->Read(buffer, sizeof buffer), 0) << "the end of the input";
  // The session goes before the descriptor it reads from is closed.
  session.reset();
  ::close(keys[0]);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Lets a crash case also end by SIGABRT, whatever signal it raised itself.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(TerminalSession, CrashRestoresTheTerminalFirst) {
  struct Crash {
    const char* name;
    int (*run)();
    int signal;
  } crashes[] = {
      {"fault",
       [] {
         // A page without any access makes the read fault every time; volatile keeps the compiler
         // from dropping that read.
         void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return *static_cast<volatile int*>(page);
       },
       SIGSEGV},
      {"abort",
       [] {
         std::abort();
         // Not reached, but it gives the lambda the int result that `run` asks for.
         return 0;
       },
       SIGABRT},
  };
  for (const Crash& crash : crashes) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.Modes();
    const pid_t child = ChildWithSession(pty, [&crash](TerminalSession&) { return crash.run(); });
    const int status = WaitStatus(child);
    // A sanitizer's own handler, called after ours, may end it with a report
    // instead, and the report with an abort (abort_on_error).
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == crash.signal) ||
                (kSanitized && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) ||
                (WIFEXITED(status) && WEXITSTATUS(status) != 0))
        << crash.name;
    // A process killed by a signal runs no destructors, so the modes can be back only if the crash
    // handling restored them.
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << crash.name;
    EXPECT_NE(pty.Read("\x1b[2K").find(kGoodbye), std::string::npos) << crash.name;
  }
}

// Once the terminal has its own modes back, Ctrl-\ sends SIGQUIT again. On
// the way out it is held back and the process ends as it would have; without
// that, the key kills it (the row that shows the test can tell).
TEST(TerminalSession, QuitKeyJustAfterTheRestoreIsHarmlessOnTheWayOut) {
  for (const bool held : {true, false}) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const pid_t child = Spawn([&pty, held] {
      // SIGQUIT dumps core by default; a limit of 0 keeps the row that is meant to die from
      // leaving a core file.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (::setsid() < 0 || ::ioctl(pty.slave, TIOCSCTTY, 0) != 0) return 98;
      {
        std::string error;
        auto session = TerminalSession::Open(pty.slave, pty.slave, error);
        if (!session) return 99;
        // Called while the session is still open, so that no moment is left between the restored
        // modes and the hold in which the key could kill.
        if (held) HoldQuitUntilExit();
      }
      // The session has been destroyed by now, so this goes straight to the pty, and the parent
      // types its keys after the restore.
      [[maybe_unused]] ssize_t n = ::write(pty.slave, "restored", 8);
      char line[16];
      return ::read(pty.slave, line, sizeof line) > 0 ? 0 : 97;
    });
    pty.Read("restored");
    pty.Type("\x1c");
    // The restored terminal hands over input by lines, so the held child's read returns once this
    // newline arrives, and the child exits with 0.
    pty.Type("\n");
    const int status = WaitStatus(child);
    if (held) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "held: status " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT)
          << "not held: status " << status;
    }
  }
}

TEST(TerminalSession, StopFromOutsideGivesTheTerminalBackUntilContinued) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  const pid_t child = ChildWithSession(pty, [](TerminalSession& session) {
    for (;;) {
      // The result is not needed: after each wake the loop asks the session whether to end or to
      // refresh.
      session.Wait(10);
      if (session.EndRequested()) return 0;
      if (session.TakeRefresh()) session.Write("refreshed");
    }
  });
  pty.Read("ready");
  ASSERT_TRUE(WaitUntilSleeping(child));
  ::kill(child, SIGTSTP);
  // WUNTRACED makes the wait return for a stopped child as well; otherwise it would go on until
  // the child ended.
  const int stopped = WaitStatus(child, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_TRUE(SameModes(pty.Modes(), before)) << "cooked while stopped";
  ::kill(child, SIGCONT);
  // The refresh is written by the continued child, so once it is read the raw modes can be checked
  // without a race.
  pty.Read("refreshed");
  EXPECT_FALSE(pty.Modes().c_lflag & ICANON) << "raw again";
  // Back in Wait, the child sees SIGTERM through EndRequested and returns 0; caught while busy, it
  // could exit with 143.
  ASSERT_TRUE(WaitUntilSleeping(child));
  ::kill(child, SIGTERM);
  const int status = WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

}  // namespace
}  // namespace quendral
