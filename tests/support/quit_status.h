// The status a piece of the program ended the program with.
#pragma once

#include <utility>

#include "services/quit.h"

namespace quendral::test {

// What QuitStatus gives when `body` returned instead.
inline constexpr int kReturned = -1;

// Runs `body` and gives the status of the quit that ended it (QuitProgram),
// or kReturned.
template <typename Body>
int QuitStatus(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const QuitProgram& quit) {
    return quit.status;
  }
  return kReturned;
}

}  // namespace quendral::test
