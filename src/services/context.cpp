#include "services/context.h"

#include "services/quit.h"

namespace quendral {

Context::Context(Screen& screen, Console& console, Clock& clock, Speaker& speaker)
    : screen(screen),
      console(console),
      clock(clock),
      speaker(speaker),
      keyboard(console),
      form(screen, keyboard, console),
      errors(screen, keyboard, console),
      out(screen, errors) {}

Context::~Context() = default;

void Context::Quit(int status) {
  // A run that failed leaves the old printer file as it was.
  if (status == 0) out.ClosePrinter();
  throw QuitProgram{status};
}

}  // namespace quendral
