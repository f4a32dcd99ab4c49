#include "terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

#include "tables/fileio.h"
#include "terminal/modes.h"

namespace quendral {

namespace {

// Signals whose default action ends the process ask the program to end; the
// real-time signals (SIGRTMIN to SIGRTMAX) join them in EndSignals(). Not
// among them: SIGPIPE and SIGXFSZ, which the program ignores so that the
// write fails instead (see process.h), and SIGKILL and SIGSTOP, which
// cannot be caught.
constexpr int kEndSignals[] = {
    SIGTERM,   SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults, and the signals sent to get a core dump: the terminal is restored,
// then the signal takes its previous course.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int kRefreshSignals[] = {SIGWINCH, SIGCONT};
constexpr cc_t kCtrlC = 0x03;

static_assert(std::atomic<int>::is_always_lock_free, "handlers need lock-free flags");

// Everything a signal handler needs to give the terminal back: the one piece
// of global mutable state in the program. Set up before the handlers are
// installed and torn down after they are removed.
struct EmergencyState {
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  termios raw{};
  int wake_read = -1;
  int wake_write = -1;
  bool terminal = false;                         // false: a script's run, no modes to restore
  std::atomic<int> waiting{0};                   // the program sits in Wait()
  std::atomic<int> end_signal{0};                // the signal that asked for the end
  std::atomic<int> refresh{0};                   // SIGWINCH or SIGCONT came
  std::atomic<void (*)(int)> end_note{nullptr};  // said after the restore of a busy run
  std::atomic<int> drawn_rows{0};                // rows of the screen on the terminal
  std::atomic<int> terminal_rows{0};
  std::atomic<int> modes{0};             // the display modes set, by ModeBit
  struct sigaction previous[NSIG] = {};  // by signal number
  bool installed[NSIG] = {};
  bool own_stack = false;
};

EmergencyState g_state;
alignas(16) char g_alt_stack[64 * 1024];  // for a crash on stack overflow

// ---- async-signal-safe pieces ----

void AppendText(char* buffer, size_t& len, std::string_view text) {
  for (const char c : text) buffer[len++] = c;
}

constexpr int kRowDigits = 8;  // of the row the prompt goes to, at most
constexpr std::string_view kToColumnOne = ";1H";
constexpr std::string_view kEraseLine = "\x1b[2K";
// Every undo, and the move to the row below the screen on a line erased.
constexpr size_t kLongestGoodbye =
    AllUndosLength() + 2 + kRowDigits + kToColumnOne.size() + kEraseLine.size();

// The undo of each display mode set, and the cursor where the shell's
// prompt is to come: on the line below the drawn screen, or on the last
// line, emptied, when the screen fills the terminal (a line feed there
// would scroll the whole screen up). `buffer` holds kLongestGoodbye bytes.
size_t FormatGoodbye(char* buffer, int drawn_rows, int terminal_rows, int modes) {
  size_t len = 0;
  for (const DisplayModeStrings& strings : kDisplayModes)
    if (modes & ModeBit(strings.mode)) AppendText(buffer, len, strings.undo);
  if (drawn_rows <= 0) {
    AppendText(buffer, len, "\r\n");
    return len;
  }
  const bool fills = drawn_rows >= terminal_rows;
  buffer[len++] = '\x1b';
  buffer[len++] = '[';
  char digits[kRowDigits];
  int count = 0;
  for (int n = fills ? drawn_rows : drawn_rows + 1; n > 0 && count < kRowDigits; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0) buffer[len++] = digits[--count];
  AppendText(buffer, len, kToColumnOne);
  if (fills) AppendText(buffer, len, kEraseLine);
  return len;
}

void RestoreTerminal(int when) {
  if (!g_state.terminal) return;
  char goodbye[48];
  static_assert(sizeof goodbye >= kLongestGoodbye, "the goodbye must fit its buffer");
  WriteAllSignalSafe(g_state.out_fd, goodbye,
                     FormatGoodbye(goodbye, g_state.drawn_rows.load(), g_state.terminal_rows.load(),
                                   g_state.modes.load()));
  ::tcsetattr(g_state.in_fd, when, &g_state.saved);
}

void WakeUp() {
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
}

void OnEndSignal(int sig) {
  const int saved_errno = errno;
  g_state.end_signal.store(sig);
  if (g_state.waiting.load()) {
    WakeUp();
    errno = saved_errno;
    return;
  }
  // Busy in a long pass: no wait will notice the flag soon enough.
  RestoreTerminal(TCSANOW);
  if (void (*note)(int) = g_state.end_note.load(); note != nullptr) note(STDERR_FILENO);
  ::_exit(128 + sig);
}

void OnCrashSignal(int sig, siginfo_t* info, void*) {
  RestoreTerminal(TCSANOW);
  ::sigaction(sig, &g_state.previous[sig], nullptr);
  // A fault happens again when the handler returns; a signal that was sent
  // has to be sent again, and so does a trap or a refused system call,
  // after which the program would go on.
  const bool sent = info == nullptr || info->si_code <= 0;
  if (sent || sig == SIGTRAP || sig == SIGSYS) ::raise(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal(TCSANOW);
  ::raise(SIGSTOP);
  errno = saved_errno;
}

void OnRefreshSignal(int) {
  const int saved_errno = errno;
  g_state.refresh.store(1);
  WakeUp();
  errno = saved_errno;
}

// ---- installation ----

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

sigset_t DeferrableSignals() {
  sigset_t set = EndSignals();
  for (int sig : kRefreshSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

void Install(int sig, struct sigaction& action) {
  if (::sigaction(sig, nullptr, &g_state.previous[sig]) != 0) return;
  // A signal the parent set to be ignored stays ignored (as under nohup).
  const bool ignored =
      !(g_state.previous[sig].sa_flags & SA_SIGINFO) && g_state.previous[sig].sa_handler == SIG_IGN;
  if (ignored && sig != SIGWINCH && sig != SIGCONT) return;
  g_state.installed[sig] = ::sigaction(sig, &action, nullptr) == 0;
}

void InstallHandlers() {
  struct sigaction action {};
  action.sa_mask = DeferrableSignals();

  action.sa_flags = SA_RESTART;
  action.sa_handler = OnEndSignal;
  // The handler that ends the process restores the terminal, whose own
  // modes make Ctrl-\ send SIGQUIT again: held back, it dies with the process.
  sigaddset(&action.sa_mask, SIGQUIT);
  const sigset_t ends = EndSignals();
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&ends, sig) == 1) Install(sig, action);
  sigdelset(&action.sa_mask, SIGQUIT);
  action.sa_handler = OnRefreshSignal;
  for (int sig : kRefreshSignals) Install(sig, action);
  action.sa_handler = OnStop;
  Install(SIGTSTP, action);

  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  action.sa_sigaction = OnCrashSignal;
  for (int sig : kCrashSignals) Install(sig, action);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_state.installed[sig]) ::sigaction(sig, &g_state.previous[sig], nullptr);
    g_state.installed[sig] = false;
  }
}

void InstallAltStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof g_alt_stack;
  g_state.own_stack = ::sigaltstack(&stack, nullptr) == 0;
}

void RemoveAltStack() {
  if (!g_state.own_stack) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  g_state.own_stack = false;
}

void ClosePipe() {
  if (g_state.wake_read >= 0) ::close(g_state.wake_read);
  if (g_state.wake_write >= 0) ::close(g_state.wake_write);
  g_state.wake_read = g_state.wake_write = -1;
}

void ResetState(int in_fd, int out_fd, const int wake[2]) {
  g_state.in_fd = in_fd;
  g_state.out_fd = out_fd;
  g_state.wake_read = wake[0];
  g_state.wake_write = wake[1];
  g_state.waiting = 0;
  g_state.end_signal = 0;
  g_state.refresh = 0;
  g_state.end_note = nullptr;
  g_state.drawn_rows = 0;
  g_state.terminal_rows = 0;
  // What is written from here on is the program's: the colours and the
  // cursor's visibility are given back whatever it wrote.
  g_state.modes = ModeBit(DisplayMode::kColours) | ModeBit(DisplayMode::kCursorHidden);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(int in_fd, int out_fd, std::string& error) {
  if (g_state.in_fd >= 0) {
    error = "the terminal is already in use";
    return nullptr;
  }
  termios saved{};
  if (::tcgetattr(in_fd, &saved) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  ResetState(in_fd, out_fd, wake);
  g_state.terminal = true;
  g_state.saved = saved;

  g_state.raw = saved;
  termios& raw = g_state.raw;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Ctrl-C is the interrupt, as a user expects, even in a pass that reads
  // no keys; the other signal keys stay keys.
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = kCtrlC;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) {
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    ClosePipe();
    g_state.in_fd = -1;
    return nullptr;
  }
  InstallAltStack();
  InstallHandlers();
  return std::unique_ptr<TerminalSession>(new TerminalSession(in_fd, out_fd));
}

std::unique_ptr<TerminalSession> TerminalSession::OpenScript(int in_fd) {
  assert(g_state.in_fd < 0 && "one session at a time");
  int wake[2] = {-1, -1};
  // Without the pipe a signal still ends a wait (poll gives EINTR), only one
  // that comes just before the wait is noticed when input comes.
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) wake[0] = wake[1] = -1;
  ResetState(in_fd, -1, wake);
  g_state.terminal = false;
  InstallAltStack();
  InstallHandlers();
  return std::unique_ptr<TerminalSession>(new TerminalSession(in_fd, -1));
}

TerminalSession::~TerminalSession() {
  // Held back until the terminal is whole again, then handled as before.
  const sigset_t deferred = DeferrableSignals();
  sigset_t old_mask;
  ::sigprocmask(SIG_BLOCK, &deferred, &old_mask);
  RemoveHandlers();
  RemoveAltStack();
  RestoreTerminal(TCSAFLUSH);
  ClosePipe();
  g_state.in_fd = -1;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

void TerminalSession::SetEndNote(void (*note)(int fd)) { g_state.end_note.store(note); }

void TerminalSession::EnterRawMode() {
  if (g_state.terminal) ::tcsetattr(in_fd_, TCSANOW, &g_state.raw);
}

TerminalSession::Wakeup TerminalSession::Wait(double seconds) {
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {g_state.wake_read, POLLIN, 0}};
  int ms = -1;
  if (seconds >= 0) ms = static_cast<int>(std::ceil(std::fmin(seconds, 86400.0) * 1000));
  g_state.waiting.store(1);
  const int n = ::poll(fds, 2, ms);
  g_state.waiting.store(0);
  Wakeup wakeup;
  if (n > 0) {
    wakeup.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(g_state.wake_read, drain, sizeof drain) > 0) {
      }
      wakeup.signal = true;
    }
  } else if (n < 0 && errno == EINTR) {
    wakeup.signal = true;
  }
  wakeup.signal = wakeup.signal || EndRequested() != 0;
  return wakeup;
}

int TerminalSession::EndRequested() const { return g_state.end_signal.load(); }

bool TerminalSession::TakeRefresh() {
  if (g_state.refresh.exchange(0) == 0) return false;
  EnterRawMode();
  return true;
}

long TerminalSession::Read(char* buffer, unsigned long size) {
  pollfd in{in_fd_, POLLIN, 0};
  if (::poll(&in, 1, 0) <= 0) return -1;
  const ssize_t n = RetryOnEintr([&] { return ::read(in_fd_, buffer, size); });
  if (n >= 0) return n;
  if (errno == EAGAIN) return -1;
  return 0;  // an error reading the terminal ends its input
}

void TerminalSession::Write(std::string_view bytes) {
  WriteAllSignalSafe(out_fd_, bytes.data(), bytes.size());
}

void TerminalSession::DropInput() { ::tcflush(in_fd_, TCIFLUSH); }

TerminalSize TerminalSession::Size() const {
  winsize ws{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {ws.ws_row, ws.ws_col};
}

void TerminalSession::SetDrawnRows(int rows, int terminal_rows) {
  g_state.drawn_rows.store(rows);
  g_state.terminal_rows.store(terminal_rows);
}

void TerminalSession::SetMode(DisplayMode mode, bool set) {
  if (set)
    g_state.modes.fetch_or(ModeBit(mode));
  else
    g_state.modes.fetch_and(~ModeBit(mode));
}

}  // namespace quendral
