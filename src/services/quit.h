// The program's one non-local exit. Thrown by the quit operation and by
// the error handling; caught in main, so every destructor runs and the
// terminal is restored on the way out.
#pragma once

namespace quendral {

struct QuitProgram {
  int status = 0;
};

}  // namespace quendral
