// The error handling of the table and file services: a message on the top
// screen row, and for failures to open or create a file the question
// "Retry? (Y/N)" at column 65.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "services/console.h"
#include "services/keyboard.h"
#include "services/screen.h"

namespace quendral {

// "QUENDRAL(12)  open error TEMP1.DBF (13)": where the failing call stands,
// what failed, on which file, with the system's error number.
std::string ErrorText(std::string_view what, std::string_view file, int error_number,
                      const std::source_location& where);

class ErrorHandler {
 public:
  ErrorHandler(Screen& screen, Keyboard& keyboard, Console& console)
      : screen_(screen), keyboard_(keyboard), console_(console) {}

  // Shows `message` and "Retry? (Y/N)" on row 0 and waits for Y or N. Returns
  // true for Y (row 0 is put back); N ends the program with status 1.
  bool AskRetry(std::string_view message);
  // Shows `message` on row 0 and ends the program with status 1.
  [[noreturn]] void Fail(std::string_view message);

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  Console& console_;
};

}  // namespace quendral
