// Line output: new lines and values sent to the screen and, when the
// printer echo is on, to the printer channel, which can be a file.
#pragma once

#include <string>
#include <string_view>

#include "services/errors.h"
#include "services/screen.h"

namespace quendral {

class LineOutput {
 public:
  LineOutput(Screen& screen, ErrorHandler& errors) : screen_(screen), errors_(errors) {}
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  // Starts a new line (CR LF on the printer channel).
  void NewLine();
  // Writes `value` at full length on the current line.
  void Out(std::string_view value);

  void SetScreenEcho(bool on) { screen_echo_ = on; }
  // Switching the printer echo off pushes everything written so far to the
  // file. A write to the file that fails (a full disk) leaves it empty and
  // ends the program through the error handling.
  void SetPrinterEcho(bool on);

  // Sends the printer channel to `name` (".PRN" added without an extension),
  // created or emptied now; never through a symbolic link. An open failure
  // goes to the error handling, which may retry.
  void SetPrinterFile(std::string_view name,
                      const SourceLocation& where = SourceLocation::current());
  // Writes out what is buffered and closes the printer file.
  void ClosePrinter();

 private:
  void Print(std::string_view bytes);
  void FlushPrinter();

  Screen& screen_;
  ErrorHandler& errors_;
  bool screen_echo_ = true;
  bool printer_echo_ = false;
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
};

}  // namespace quendral
