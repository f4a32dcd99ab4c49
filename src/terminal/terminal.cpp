#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "services/keys.h"
#include "services/printable.h"
#include "services/quit.h"
#include "tables/fileio.h"
#include "terminal/keydecoder.h"
#include "terminal/modes.h"
#include "terminal/renderer.h"
#include "terminal/terminfo.h"
#include "terminal/tty.h"
#include "textutil/cp437.h"

namespace quendral {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kFrameInterval = 1.0 / 30;  // seconds between frames while working
constexpr int kChangesPerClockCheck = 4;
constexpr int kMinRows = 24;
constexpr int kMinCols = 80;
constexpr double kDefaultEscDelay = 0.4;  // seconds
constexpr long kLongestEscDelay = 10000;  // milliseconds
constexpr std::string_view kOwnColours = UndoString(DisplayMode::kColours);
constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool Empty(const char* s) { return s == nullptr || *s == '\0'; }

bool NamesUtf8(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The codeset of the locale the environment selects, without touching the
// program's own locale; nothing when the C library does not have that locale.
std::optional<std::string> LocaleCodeset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

// Writes `text` and a line end to `fd`; 0, or the system's error number.
int WriteLine(int fd, std::string_view text) {
  std::string line = Printable(text);
  line += '\n';
  return WriteAll(fd, line.data(), line.size());
}

// Keys read from a file descriptor through a KeyDecoder. The subclass says
// how to wait and how to read; once the input ends every key is Esc.
class DecodingConsole : public Console {
 public:
  explicit DecodingConsole(KeyDecoder::Options options) : decoder_(options) {}

  std::optional<int> ReadKey(double seconds) override {
    BeforeWait();
    const double deadline = seconds > 0 ? Now() + seconds : kNever;
    ran_out_ = false;
    for (;;) {
      if (std::optional<int> key = decoder_.Next()) return key;
      if (at_end_) {
        ran_out_ = true;
        return keys::kEsc;
      }
      const double now = Now();
      if (now >= deadline) return std::nullopt;
      double until = deadline;
      if (std::optional<double> settle = decoder_.Deadline()) until = std::min(until, *settle);
      if (WaitForInput(until == kNever ? -1 : std::max(0.0, until - now))) ReadAvailable();
      decoder_.Tick(Now());
    }
  }
  bool KeysRanOut() const override { return ran_out_; }
  void NoteAtEndSignal(void (*note)(int fd)) override { TerminalSession::SetEndNote(note); }

 protected:
  virtual void BeforeWait() {}
  // Waits up to `seconds` (< 0: no limit); true when input is ready.
  virtual bool WaitForInput(double seconds) = 0;
  // Like read(2), but 0 for the end of input and -1 for nothing ready yet.
  virtual long ReadInput(char* buffer, unsigned long size) = 0;

  // One line on standard error. A reader that has gone away (EPIPE) leaves
  // the program as if it had no standard error.
  void ToStandardError(std::string_view message) {
    if (stderr_gone_) return;
    std::string line = Printable(message);
    line += '\n';
    if (WriteAll(STDERR_FILENO, line.data(), line.size()) == EPIPE) stderr_gone_ = true;
  }

  KeyDecoder decoder_;

 private:
  void ReadAvailable() {
    char buffer[256];
    const long n = ReadInput(buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), Now());
    } else if (n == 0) {
      decoder_.Finish();
      at_end_ = true;
    }
  }

  bool at_end_ = false;
  bool ran_out_ = false;
  bool stderr_gone_ = false;
};

void QuitIfAsked(const TerminalSession& session) {
  if (const int sig = session.EndRequested()) throw QuitProgram{128 + sig};
}

// Keys from standard input, which is not a terminal, or is one while
// standard output is not; nothing is drawn.
class ScriptConsole : public DecodingConsole {
 public:
  // Keys come from `keys` (held open as long as the console lives); the
  // summary goes to `summary_fd`.
  ScriptConsole(FileCloser keys, bool color, double esc_delay, int summary_fd)
      : DecodingConsole({KeyDecoder::Charset::kCodePage, true, esc_delay}),
        keys_(std::move(keys)),
        session_(TerminalSession::OpenScript(keys_.fd)),
        color_(color),
        keys_from_terminal_(::isatty(keys_.fd) != 0),
        summary_fd_(summary_fd) {}
  ~ScriptConsole() override {
    if (keys_.fd == STDIN_FILENO) (void)keys_.Release();  // not the console's to close
  }

  // A timed wait (the farewell's) is there to let a screen be seen. With
  // nothing drawn and the keys on a terminal (quendral A B >log) nobody
  // should wait for it or have to press a key: it takes only keys already
  // typed.
  std::optional<int> ReadKey(double seconds) override {
    if (seconds > 0 && keys_from_terminal_) seconds = kTimedWaitOnTerminal;
    return DecodingConsole::ReadKey(seconds);
  }

  // Every key of a script counts: none is dropped.
  void DropPendingKeys() override {}
  void Flush() override {}
  bool IsColor() const override { return color_; }
  void Bell() override {}
  void Diagnostic(std::string_view message) override { ToStandardError(message); }
  int Summary(std::string_view line) override { return WriteLine(summary_fd_, line); }

 protected:
  void BeforeWait() override { QuitIfAsked(*session_); }
  bool WaitForInput(double seconds) override {
    const TerminalSession::Wakeup wakeup = session_->Wait(seconds);
    QuitIfAsked(*session_);
    return wakeup.input;
  }
  long ReadInput(char* buffer, unsigned long size) override { return session_->Read(buffer, size); }

 private:
  static constexpr double kTimedWaitOnTerminal = 0.001;  // seconds
  FileCloser keys_;
  std::unique_ptr<TerminalSession> session_;
  bool color_;
  bool keys_from_terminal_;
  int summary_fd_;
};

// A terminal that cannot address the cursor: none of its modes is changed
// and nothing of the screen is drawn. The dialogs say and ask in plain
// lines; keys are read as a script's, a line at a time as the terminal's
// own line editing hands them over.
// The same where standard output takes the report: the lines go to the
// terminal on standard error (`lines_fd`).
class LineConsole : public ScriptConsole {
 public:
  LineConsole(FileCloser keys, bool color, double esc_delay, int summary_fd, int lines_fd)
      : ScriptConsole(std::move(keys), color, esc_delay, summary_fd), lines_fd_(lines_fd) {}

  bool ShowsLines() const override { return true; }
  void Say(std::string_view line) override { WriteLine(lines_fd_, line); }
  void Ask(std::string_view prompt) override {
    std::string text = Printable(prompt);
    text += ' ';
    (void)WriteAll(lines_fd_, text.data(), text.size());
  }
  // The message is for the person at the terminal; a log on standard error
  // gets it as well.
  void Diagnostic(std::string_view message) override {
    Say(message);
    if (lines_fd_ != STDERR_FILENO && !::isatty(STDERR_FILENO)) ScriptConsole::Diagnostic(message);
  }

 private:
  int lines_fd_;
};

// The real terminal: draws the screen and reads keys in raw mode.
class TerminalConsole : public DecodingConsole, public ScreenObserver {
 public:
  TerminalConsole(Screen& screen, std::unique_ptr<TerminalSession> session, bool color, bool utf8,
                  double esc_delay)
      : DecodingConsole(
            {utf8 ? KeyDecoder::Charset::kUtf8 : KeyDecoder::Charset::kLatin1, false, esc_delay}),
        screen_(screen),
        session_(std::move(session)),
        renderer_({utf8, color}),
        color_(color),
        utf8_(utf8),
        size_(session_->Size()) {
    MakeRoom();
    screen_.SetObserver(this);
  }
  ~TerminalConsole() override {
    screen_.SetObserver(nullptr);
    Draw();
    session_.reset();
    if (!last_words_.empty()) (void)WriteLine(STDOUT_FILENO, last_words_);
  }
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void DropPendingKeys() override {
    decoder_.Clear();
    session_->DropInput();
  }
  // A flush comes where a state must be seen (the end of a pass, a message
  // before long work): the frame it replaces has stood for a frame interval
  // first, so that the state drawn just before it (a pass's 100 Percent
  // Complete) does not vanish before the terminal can show it.
  void Flush() override {
    const double rest = last_frame_ + kFrameInterval - Now();
    if (rest > 0 && screen_.revision() != drawn_revision_) {
      const timespec pause{0, static_cast<long>(rest * 1e9)};
      ::nanosleep(&pause, nullptr);  // a signal cuts it short, and is seen after the frame
    }
    Draw();
  }
  bool IsColor() const override { return color_; }
  void Bell() override { session_->Write("\a"); }
  // The message is on the screen already; a log file gets it too.
  void Diagnostic(std::string_view message) override {
    if (!::isatty(STDERR_FILENO)) ToStandardError(message);
  }
  // Both wait for the terminal to be restored: written now, they would be
  // drawn over.
  int Summary(std::string_view line) override {
    last_words_ = line;
    return 0;
  }
  void Failed(std::string_view message) override { last_words_ = message; }
  // The keys' characters back in the encoding they were typed in.
  std::string SystemName(std::string_view typed) const override {
    return utf8_ ? Cp437ToUtf8(typed) : Cp437ToLatin1(typed);
  }

  // A loop that redraws per record changes the screen millions of times;
  // the clock is read on every few changes only (a progress update counts once).
  void ScreenChanged() override {
    if (++changes_unchecked_ < kChangesPerClockCheck) return;
    changes_unchecked_ = 0;
    if (Now() - last_frame_ >= kFrameInterval) Draw();
  }

 protected:
  void BeforeWait() override {
    QuitIfAsked();
    Draw();
  }
  bool WaitForInput(double seconds) override {
    const TerminalSession::Wakeup wakeup = session_->Wait(seconds);
    QuitIfAsked();
    if (wakeup.signal) Draw();
    return wakeup.input;
  }
  long ReadInput(char* buffer, unsigned long size) override { return session_->Read(buffer, size); }

 private:
  void QuitIfAsked() { quendral::QuitIfAsked(*session_); }

  // Scrolls what the terminal showed into its history, so that drawing from
  // the top left overwrites nothing the user may still want.
  void MakeRoom() {
    std::string out(kOwnColours);
    out += "\x1b[" + std::to_string(size_.rows) + ";1H";
    out.append(static_cast<size_t>(size_.rows), '\n');
    out += "\x1b[H";
    session_->Write(out);
  }

  bool TooSmall() const { return size_.rows < kMinRows || size_.cols < kMinCols; }

  void Draw() {
    if (session_->TakeRefresh()) {
      size_ = session_->Size();
      renderer_.Invalidate();
      clear_first_ = true;
      request_shown_ = false;
    }
    last_frame_ = Now();
    drawn_revision_ = screen_.revision();
    if (TooSmall()) {
      ShowSizeRequest();
      return;
    }
    std::string out;
    if (clear_first_) (out = kOwnColours) += kHomeAndClear;  // what lies outside the screen
    clear_first_ = false;
    const int rows = std::min(size_.rows, kRows);
    out += renderer_.Frame(screen_, rows);
    if (!out.empty()) session_->Write(out);
    session_->SetDrawnRows(rows, size_.rows);
    session_->SetMode(DisplayMode::kCursorShaped, renderer_.cursor_shaped());
  }

  void ShowSizeRequest() {
    if (request_shown_) return;
    request_shown_ = true;
    renderer_.Invalidate();
    clear_first_ = true;
    session_->SetDrawnRows(0, size_.rows);
    std::string out(kOwnColours);
    out += kHomeAndClear;
    out += UndoString(DisplayMode::kCursorHidden);
    out += "Please enlarge the terminal to at least 80x24 (now " + std::to_string(size_.cols) +
           "x" + std::to_string(size_.rows) + ").";
    session_->Write(out);
  }

  Screen& screen_;
  std::unique_ptr<TerminalSession> session_;
  Renderer renderer_;
  bool color_;
  bool utf8_;
  TerminalSize size_;
  double last_frame_ = -kNever;
  uint64_t drawn_revision_ = ~uint64_t{0};  // the screen's revision at the last frame
  int changes_unchecked_ = 0;
  bool clear_first_ = false;
  bool request_shown_ = false;
  std::string last_words_;  // the summary or failure, shown after the restore
};

}  // namespace

DisplayEnvironment CurrentEnvironment() {
  return {std::getenv("NO_COLOR"), std::getenv("TERM"), std::getenv("LC_ALL"),
          std::getenv("LC_CTYPE"), std::getenv("LANG"), std::getenv("ESCDELAY")};
}

bool ColourWanted(const DisplayEnvironment& env) {
  if (!Empty(env.no_color)) return false;
  return !Empty(env.term) && std::strcmp(env.term, "dumb") != 0;
}

bool Utf8Wanted(const DisplayEnvironment& env, const char* codeset) {
  if (codeset != nullptr) return NamesUtf8(codeset);
  for (const char* name : {env.lc_all, env.lc_ctype, env.lang})
    if (!Empty(name)) return NamesUtf8(name);
  return false;
}

double EscDelaySeconds(const DisplayEnvironment& env) {
  if (Empty(env.escdelay)) return kDefaultEscDelay;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(env.escdelay, &end, 10);
  if (errno != 0 || *end != '\0' || ms < 0 || ms > kLongestEscDelay) return kDefaultEscDelay;
  return static_cast<double>(ms) / 1000;
}

std::unique_ptr<Console> OpenConsole(Screen& screen, ConsoleStreams streams) {
  const DisplayEnvironment env = CurrentEnvironment();
  const bool color = ColourWanted(env);
  const double esc_delay = EscDelaySeconds(env);
  if (streams.keys_on_input && streams.screen_on_output && ::isatty(STDIN_FILENO) &&
      ::isatty(STDOUT_FILENO)) {
    if (!AddressesCursor(env.term))
      return std::make_unique<LineConsole>(FileCloser(STDIN_FILENO), color, esc_delay,
                                           STDOUT_FILENO, STDOUT_FILENO);
    std::string error;
    if (std::unique_ptr<TerminalSession> session =
            TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO, error)) {
      const std::optional<std::string> codeset = LocaleCodeset();
      const bool utf8 = Utf8Wanted(env, codeset ? codeset->c_str() : nullptr);
      return std::make_unique<TerminalConsole>(screen, std::move(session), color, utf8, esc_delay);
    }
    const std::string line = "quendral: " + error + "; reading keys as a script\n";
    (void)WriteAll(STDERR_FILENO, line.data(), line.size());
  }
  // The report on standard output, the keys typed on a terminal: the
  // questions are asked in lines on standard error, where the person
  // typing sees them.
  if (streams.keys_on_input && !streams.screen_on_output && ::isatty(STDIN_FILENO) &&
      ::isatty(STDERR_FILENO))
    return std::make_unique<LineConsole>(FileCloser(STDIN_FILENO), color, esc_delay, STDERR_FILENO,
                                         STDERR_FILENO);
  FileCloser keys(streams.keys_on_input ? STDIN_FILENO : ::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int summary_fd = streams.screen_on_output ? STDOUT_FILENO : STDERR_FILENO;
  return std::make_unique<ScriptConsole>(std::move(keys), color, esc_delay, summary_fd);
}

}  // namespace quendral
