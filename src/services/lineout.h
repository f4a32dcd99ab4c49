// Line output: new lines and values sent to the screen and, when the
// printer echo is on, to the printer channel, which can be a file.
#pragma once

#include <sys/types.h>

#include <future>
#include <string>
#include <string_view>

#include "services/errors.h"
#include "services/screen.h"
#include "tables/fileio.h"

namespace quendral {

// Thrown by the line output when the reader of standard output has gone
// away (EPIPE), as the reader of a pipeline does once it has what it
// wants: not a failure of the run, so no message is shown; the caller ends
// the run early, with the clean-up of a complete one.
struct ReaderGone {};

class LineOutput {
 public:
  LineOutput(Screen& screen, ErrorHandler& errors) : screen_(screen), errors_(errors) {}
  // A printer file not yet put in place is removed (by its replacement's
  // end); the file it was to replace stays as it was.
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  // Starts a new line (CR LF on the printer channel).
  void NewLine();
  // Writes `value` at full length on the current line.
  void Out(std::string_view value);

  void SetScreenEcho(bool on) { screen_echo_ = on; }
  // Switching the printer echo off writes out what was printed so far. A
  // write that fails (a full disk) removes what was written, leaves the old
  // file as it was and ends the program through the error handling. Only
  // ClosePrinter puts the file in place.
  void SetPrinterEcho(bool on);

  // Sends the printer channel to `name` (".PRN" added without an
  // extension; the exact name, letter case as given). The file is written
  // under PartialName(name) beside it and only replaces the old one when
  // the echo is switched off, so that a run stopped on the way leaves the
  // old file as it was. It has the old file's permissions when the old
  // file is this user's, else 0666 less the umask. An existing file of
  // that name that could not be replaced (read-only, a symbolic link, a
  // directory, a FIFO or device, another user's in a shared folder with
  // the sticky bit), or anything under the partial name, is an open error,
  // which the error handling offers to retry, before anything is written.
  // Every later failure of the file is placed at `where` too.
  void SetPrinterFile(std::string_view name,
                      const SourceLocation& where = SourceLocation::current());
  // The same for the file at `path` as it stands (a name from the command
  // line): no extension added, nothing of it dropped.
  void SetPrinterPath(const std::string& path,
                      const SourceLocation& where = SourceLocation::current());
  // Sends the printer channel to standard output, written in order as it
  // comes: there is no file to put in place. On a terminal the values
  // printed are shown as Printable gives them, line ends kept.
  void SetPrinterToStandardOutput();
  // Does all of closing the printer file that can fail: what is buffered is
  // written out, the file goes to the disk whole under PartialName and is
  // closed. A failure removes it, leaves the old file as it was and ends the
  // program through the error handling. Nothing more is printed.
  void FinishPrinter();
  // Finishes the printer file (unless done) and puts it in place: one
  // rename over the old file. That rename is the only step left, so the
  // name holds the old file or the whole new one, and once it is done
  // nothing of the file can fail.
  void ClosePrinter();

  // The name under which the printer file `name` is written until it is
  // put in place. A file of that name is a leftover of a stopped run.
  static std::string PartialName(std::string_view name);
  // The same for the printer file at `path` as it stands.
  static std::string PartialNameAt(const std::string& path);
  // Removes the leftover of the printer file `name` that a stopped run left:
  // the file under its partial name when it is known to be one, a regular
  // file of this user's with no other name whose first bytes are `start`,
  // the bytes every file the caller prints begins with. Anything else
  // there is left alone. Called under the lock that keeps other runs from
  // writing that file, so that no run is writing it now.
  static void RemoveLeftover(std::string_view name, std::string_view start);
  // The same for the printer file at `path` as it stands.
  static void RemoveLeftoverAt(const std::string& path, std::string_view start);

 private:
  void Print(std::string_view bytes);
  void FlushPrinter();
  void SettleWrite();
  // Writes what is buffered and waits for it.
  void WriteBuffered();
  void PutInPlace();
  void LetGoOf(FileCloser replaced);
  // Where the printer channel's bytes go: the report or standard output.
  int OutputFd() const;
  // Ends the program through the error handling, or throws ReaderGone
  // when standard output's reader has gone away.
  [[noreturn]] void WriteFailed(int error);
  // The name the file being written stands under: its partial name once it
  // has one, else (still unnamed) the name it is to have.
  std::string NameWritten() const;
  // Drops the file being written (the old one stays as it was) and ends the
  // program through the error handling, `status` about `file`.
  [[noreturn]] void Abandon(const IoStatus& status, const std::string& file);
  // Drops the file or stream being written and what is still to be written.
  void Drop();

  Screen& screen_;
  ErrorHandler& errors_;
  bool screen_echo_ = true;
  bool printer_echo_ = false;
  FileReplacement report_;                            // the printer file, until it is in place
  FileCloser standard_output_;                        // the channel when it is standard output
  std::string path_;                                  // the name the file is to have
  SourceLocation where_ = SourceLocation::current();  // the caller that named it
  bool stream_ = false;  // the channel is standard output, written in order
  // That standard output is a terminal: the lines' control bytes are shown
  // as escapes (Printable), never sent as commands to it.
  bool to_terminal_ = false;
  std::string buffer_;
  std::string writing_;        // the buffer a write under way takes its bytes from
  bool write_behind_ = false;  // whether writes go on on a thread of their own
  std::future<int> pending_;   // that write: 0 or its error
  off_t written_ = 0;          // bytes of the file handed to it so far
  off_t writing_out_ = 0;      // where the pages not yet sent to the disk begin
  std::future<void> let_go_;   // the close of the file the printer file replaced
};

}  // namespace quendral
