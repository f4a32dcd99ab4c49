// The terminal in raw mode, for as long as a TerminalSession lives, and the
// program's signal handling, which a script's run gets as well.
//
// Raw mode: no echo, no line editing, no flow control (Ctrl-S and Ctrl-Q are
// keys), no output processing. Of the signal keys only Ctrl-C is left: it
// sends SIGINT, so byte 3 never arrives as a key (INKEY code 3, PgDn, comes
// from the PgDn key's escape sequence); Ctrl-\ and Ctrl-Z are keys. The
// destructor puts back the modes and the signal dispositions it found.
//
// Signals: every signal whose default action ends the process (SIGTERM,
// SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGIO, SIGPWR, SIGSTKFLT and the real-time signals) asks the program to
// end. While the program waits in Wait() the handler only records the
// signal and wakes the wait, and the caller unwinds normally; at any other
// time (a long pass that never waits) the handler restores the terminal
// itself and ends the process with status 128 + signal. A crash signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS)
// restores the terminal and then takes its previous course. A signal that
// the parent left ignored (as under nohup) stays ignored. SIGTSTP from
// outside restores the terminal before the process stops; SIGCONT and
// SIGWINCH ask for a refresh: raw mode again and the whole screen redrawn.
// Every restore done inside a handler uses only async-signal-safe calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "terminal/modes.h"

namespace quendral {

struct TerminalSize {
  int rows = 25;
  int cols = 80;
};

class TerminalSession {
 public:
  // Takes over the terminal on `in_fd` (keys) and `out_fd` (display). Only
  // one session may exist at a time. Nothing and a message in `error` when
  // the modes cannot be read or set.
  static std::unique_ptr<TerminalSession> Open(int in_fd, int out_fd, std::string& error);
  // The same signal handling for a run without a terminal, keys read from
  // `in_fd` (a pipe or a file): no mode is changed and nothing restored.
  // Only one session may exist at a time.
  static std::unique_ptr<TerminalSession> OpenScript(int in_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  struct Wakeup {
    bool input = false;   // bytes (or the end of input) are ready to read
    bool signal = false;  // a signal arrived: see EndRequested and TakeRefresh
  };
  // Waits up to `seconds` (< 0: no limit) for input or a signal.
  Wakeup Wait(double seconds);
  // The signal that asked the program to end, or 0.
  int EndRequested() const;
  // True once after each SIGWINCH or SIGCONT; raw mode is then set again.
  bool TakeRefresh();

  // Reads what is ready, at most `size` bytes; 0 at the end of input
  // (the terminal hung up, the script ended), -1 when nothing was ready.
  long Read(char* buffer, unsigned long size);
  // Writes all of `bytes`, retrying short writes; errors are ignored.
  void Write(std::string_view bytes);
  // Discards keys typed but not yet read.
  void DropInput();
  TerminalSize Size() const;
  // How many screen rows are drawn on a terminal of `terminal_rows`, so
  // that the restore can put the cursor below them: on the row after them,
  // or, when they fill the terminal, on its last row, emptied, so that
  // nothing scrolls.
  void SetDrawnRows(int rows, int terminal_rows);
  // Whether `mode` is set on the terminal now, so that the restore undoes
  // it (see modes.h). The colours and the cursor's visibility count as set
  // from the start.
  void SetMode(DisplayMode mode, bool set);
  // What the handler of a signal that ends a busy run calls once the
  // terminal is restored and before the process ends, with standard
  // error's descriptor (see Console::NoteAtEndSignal); nullptr for nothing.
  // A new session starts with none.
  static void SetEndNote(void (*note)(int fd));

 private:
  TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
  void EnterRawMode();

  int in_fd_;
  int out_fd_;
};

}  // namespace quendral
