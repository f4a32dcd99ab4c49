// The console behind the program when it runs for real: the terminal when
// standard input and output are both terminals, else the script read from
// standard input with nothing drawn.
#pragma once

#include <memory>

#include "services/console.h"
#include "services/screen.h"

namespace quendral {

// Opens the console for this process and attaches it to `screen`. The
// terminal's modes are restored when the console is destroyed.
std::unique_ptr<Console> OpenConsole(Screen& screen);

}  // namespace quendral
