#include "services/context.h"

#include "services/quit.h"
#include "services/workarea.h"

namespace quendral {

Context::Context(Screen& screen, Console& console, Clock& clock, Speaker& speaker)
    : screen(screen),
      console(console),
      clock(clock),
      speaker(speaker),
      keyboard(console),
      form(screen, keyboard, console),
      errors(screen, keyboard, console),
      owned_tables_(std::make_unique<WorkAreas>(errors, clock)),
      tables(*owned_tables_),
      out(screen, errors) {
  tables.SetBeforePass([&console] { console.Flush(); });
}

Context::~Context() = default;

void Context::Quit(int status) {
  tables.CloseAll();
  // A run that failed leaves the old printer file as it was.
  if (status == 0) out.ClosePrinter();
  throw QuitProgram{status};
}

}  // namespace quendral
