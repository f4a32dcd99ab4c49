// The console behind the program when it runs for real: the terminal when
// standard input and output are both terminals that can address the
// cursor, plain lines on one that cannot, else the script read from
// standard input with nothing drawn.
//
// On the terminal the screen is drawn at the top left, without the
// alternate screen, so the last screen stays visible after the end. It is
// brought up to date before every wait for a key, at most 30 times a second
// while the program works, and by Flush, whose frame comes no sooner than
// a frame interval after the one before, so that every state flushed stays
// on the terminal long enough to be seen. A terminal smaller than 80x24
// shows a request to enlarge it instead until it is large enough; on 80x24
// the last screen row is not shown. After a resize the terminal is erased
// once, so that nothing stale stays beside or below the screen, and the
// screen is drawn whole again. When the console is destroyed the
// colours are reset, the cursor is shown below the drawn screen (on the
// last row, emptied, when the screen fills the terminal, so that nothing
// scrolls) and the terminal's modes are put back (see tty.h for the
// signals). Names typed are handed to the system in the encoding the keys
// came in (UTF-8 or Latin-1).
//
// A terminal that cannot address the cursor (AddressesCursor) gets plain
// lines instead of the screen: its modes are left as they are, the keys
// are read as a script's, and the dialogs say and ask in lines
// (Console::ShowsLines); diagnostics go to it, and to standard error as
// well when that is not a terminal.
//
// As a script every byte of standard input is a key: CR, LF or CR LF is
// Enter, escape sequences are decoded as on the terminal, bytes 128-255 are
// the code page's keys. Diagnostics go to standard error. When the input is
// used up, every further ReadKey, timed or not, returns Esc at once. Signals
// are handled as on the terminal (see tty.h), so a script's run that a
// signal ends has the same status, 128 + signal.
#pragma once

#include <memory>

#include "services/console.h"
#include "services/screen.h"

namespace quendral {

// What standard input and output carry when they are not the console's.
struct ConsoleStreams {
  // False when standard input is a list: no key is read then, so the
  // script's input has ended from the start.
  bool keys_on_input = true;
  // False when standard output is the report: nothing is drawn, and the
  // summary goes to standard error.
  bool screen_on_output = true;
};

// Opens the console for this process and attaches it to `screen`. The
// terminal's modes are restored when the console is destroyed.
std::unique_ptr<Console> OpenConsole(Screen& screen, ConsoleStreams streams = {});

// The variables that decide how the display is treated; null when unset.
struct DisplayEnvironment {
  const char* no_color = nullptr;
  const char* term = nullptr;
  const char* lc_all = nullptr;
  const char* lc_ctype = nullptr;
  const char* lang = nullptr;
  const char* escdelay = nullptr;
};
DisplayEnvironment CurrentEnvironment();
// ISCOLOR: false when NO_COLOR is set and not empty, or TERM is unset,
// empty or "dumb".
bool ColourWanted(const DisplayEnvironment& env);
// Whether the terminal takes UTF-8. `codeset` is what the C library names
// for the locale the variables select, or null when it does not know that
// locale; then the variables' own text decides.
bool Utf8Wanted(const DisplayEnvironment& env, const char* codeset);
// How long the key decoder waits after an Esc for the rest of a sequence,
// in seconds: ESCDELAY in milliseconds (a whole number, 0 to 10000), else
// 0.4, which keeps together a sequence whose bytes come 300 ms apart over a
// slow link, at the price of a lone Esc taking that long to count.
double EscDelaySeconds(const DisplayEnvironment& env);

}  // namespace quendral
