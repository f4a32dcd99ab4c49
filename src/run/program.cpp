#include "run/program.h"

#include "run/quendral.h"
#include "services/clock.h"
#include "services/quit.h"
#include "services/speaker.h"
#include "services/terminal.h"

namespace quendral {

int RunProgram() {
  // Declared in this order so that the context (and its files) goes first
  // and the console, which restores the terminal, after it.
  Screen screen;
  SystemClock clock;
  std::unique_ptr<Console> console = OpenConsole(screen);
  ConsoleSpeaker speaker(*console);
  int status = 0;
  {
    Context ctx(screen, *console, clock, speaker);
    try {
      QUENDRAL(ctx);
    } catch (const QuitProgram& quit) {
      status = quit.status;
    }
  }
  console->Flush();
  return status;
}

}  // namespace quendral
