// The program around the main procedure: the real devices, the context,
// and the way out.
#pragma once

namespace quendral {

// Runs QUENDRAL on this process's terminal or script; returns the exit status.
int RunProgram();

}  // namespace quendral
