// What the process needs before anything else runs.
#pragma once

namespace quendral {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes the place of standard input, output
// or error. Ignores SIGPIPE, so that a reader that has gone away makes the
// write fail (EPIPE) instead of ending the run with the terminal in raw
// mode, and SIGXFSZ, so that a file that would grow past the size limit
// fails its write (EFBIG), which the error handling reports.
void PrepareProcess();

// From now until the process ends SIGQUIT is held back, and so never
// taken: the way out calls this before the terminal gets its own modes
// back, in which Ctrl-\ sends SIGQUIT again, so that the key typed in the
// moment after cannot kill the ending program with a core dump. Only the
// calling thread holds it back: call it once no other thread runs.
void HoldQuitUntilExit();

}  // namespace quendral
