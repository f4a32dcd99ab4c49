/*
 * Closes the tables, then the printer file, before the throw starts unwinding.
 */
#include "services/context.h"

#include "services/quit.h"

namespace quendral {

void Context::Quit(int status) {
  tables.CloseAll();
  out.ClosePrinter();
  throw QuitProgram{status};
}

}  // namespace quendral
