#include "terminal/terminfo.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

// Entries of Debian's basic terminal definitions (ncurses-base), which
// every system has; a printing terminal's entry without cursor addressing
// is tried end to end (tests/e2e/test_line_mode.sh), as it takes tic.
TEST(Terminfo, AddressesCursor) {
  struct Case {
    const char* term;
    bool addresses;
  } cases[] = {
      {nullptr, false},  // TERM unset
      {"", false},
      {"dumb", false},
      {"xterm", true},
      {"linux", true},
      {"vt100", true},
      {"screen", true},
      {"vt52", false},                      // addresses the cursor, but not with ANSI sequences
      {"no-such-terminal-anywhere", true},  // unknown: taken for a common one
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressesCursor(c.term), c.addresses) << (c.term ? c.term : "unset");
}

}  // namespace
}  // namespace quendral
