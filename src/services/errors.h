// The error handling of the table and file services: a message on the top
// screen row, and for failures to open or create a file the question
// "Retry? (Y/N)" at column 65.
#pragma once

#include <string>
#include <string_view>

#include "services/console.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "tables/status.h"

namespace quendral {

// Where a call stands in the program, taken as a default argument so that
// an error line can name the routine and line that asked for the operation.
// (Spelled like the standard one, which not every compiler here offers.)
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                          unsigned line = __builtin_LINE()) noexcept {
    return SourceLocation(function, line);
  }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr SourceLocation(const char* function, unsigned line)
      : function_(function), line_(line) {}
  const char* function_;
  unsigned line_;
};

// "QUENDRAL(12)  open error TEMP1.DBF: Permission denied (13)": where the
// failing call stands, what failed, on which file, and why: the system's
// error in words with its number (nothing when `error_number` is 0), or
// else `reason` when one is given.
std::string ErrorText(std::string_view what, std::string_view file, int error_number,
                      const SourceLocation& where, std::string_view reason = {});
std::string ErrorText(const IoStatus& status, std::string_view file, const SourceLocation& where);
// The system's words for `error_number` and the number: "Input/output
// error (5)".
std::string ReasonText(int error_number);

class ErrorHandler {
 public:
  ErrorHandler(Screen& screen, Keyboard& keyboard, Console& console)
      : screen_(screen), keyboard_(keyboard), console_(console) {}

  // Shows `message` and "Retry? (Y/N)" on row 0 and waits for Y or N. Y
  // returns (row 0 is put back); N ends the program with status 1.
  void AskRetry(std::string_view message);
  // Shows `message` on row 0 and ends the program with status 1.
  [[noreturn]] void Fail(std::string_view message);
  [[noreturn]] void Fail(const IoStatus& status, std::string_view file,
                         const SourceLocation& where) {
    Fail(ErrorText(status, file, where));
  }

  // The one retry loop: runs `attempt()`, which gives a FileStatus, until
  // it succeeds. A failure the user may mend (an open error, a folder in
  // use) asks "Retry? (Y/N)"; any other ends the program through Fail. The
  // message names the status's file.
  template <typename Attempt>
  void RetryingStep(const SourceLocation& where, Attempt attempt) {
    for (FileStatus status = attempt(); !status.ok(); status = attempt())
      AfterFailure(status.status, status.file, where);
  }

 private:
  // After a failed attempt: asks for a retry where one is offered, else
  // ends the program.
  void AfterFailure(const IoStatus& status, std::string_view file, const SourceLocation& where) {
    if (!status.retry_offered()) Fail(status, file, where);
    AskRetry(ErrorText(status, file, where));
  }

  Screen& screen_;
  Keyboard& keyboard_;
  Console& console_;
};

}  // namespace quendral
