#include "services/errors.h"

#include <gtest/gtest.h>

#include "support/quit_status.h"
#include "support/rig.h"

namespace quendral {
namespace {

using test::Rig;

// On a console that shows lines "Retry? (Y/N)" is a line, answered by a
// line: Y retries, N (or the end of the input) stops the run with status 1
// and its message; another answer asks again.
TEST(ErrorHandler, AConsoleOfLinesAsksForARetryInLines) {
  const std::string question = "open error X.DBF  Retry? (Y/N)";
  struct Case {
    const char* name;
    const char* typed;
    bool retried;
    const char* transcript;  // the question after the first, said again
  } cases[] = {
      {"y", "y\r", true, ""},
      {"n", "n\r", false, ""},
      {"the end of the input", "", false, ""},
      {"another answer asks again", "r\rY\r", true, "open error X.DBF  Retry? (Y/N)\n"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.console.ShowLines();
    rig.console.Type(c.typed);
    const int status = test::QuitStatus([&] { rig.ctx.errors.AskRetry("open error X.DBF"); });
    EXPECT_EQ(status, c.retried ? test::kReturned : 1) << c.name;
    EXPECT_EQ(rig.console.diagnostics(), std::vector<std::string>{question}) << c.name;
    EXPECT_EQ(rig.console.transcript(), c.transcript) << c.name;
    EXPECT_EQ(rig.console.failures().size(), c.retried ? 0u : 1u) << c.name;
    EXPECT_EQ(rig.console.keys_left(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace quendral
