/*
 * Runs SCAN_IN on a test rig whose console hands out keys after set delays, and compares the text
 * returned, the beeps sounded and the time passed on the rig's clock. Two smaller tests cover
 * input that was waiting before the call and a screen that must stay untouched. The last checks
 * the 12-hour texts of AMPM and CURTIME.
 */
#include "toolkit/timedinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/keys.h"
#include "support/rig.h"

namespace quendral {
namespace {

constexpr double kNoon = 12 * 3600.0;
constexpr double kDay = 86400;
// Esc and a time-out give this same text, so the table tells them apart by the beeps and the time
// taken.
const std::string kEscText = "\x1b";
// A key long after every time-out here: the input stays open until then, so
// that a timed wait runs out instead of meeting the end of input.
constexpr double kMuchLater = 1000;

struct Key {
  int code;
  double after;  // seconds after the previous key was read
};

struct ScanCase {
  const char* name;
  double timeout;  // minutes
  std::vector<Key> keys;
  std::string result;
  size_t beeps;
  double seconds_taken;
  double start = kNoon;
};

// An end past midnight is smaller than its start, hence the added day: from 86280 to 181 is 181 -
// 86280 + 86400 = 301 seconds.
double SecondsBetween(double start, double end) { return std::fmod(end - start + kDay, kDay); }

TEST(ScanIn, KeysDeadlinesAndBeeps) {
  using namespace keys;
  // An idle wait moves in whole seconds and ends once past the limit, so one minute takes 61
  // seconds and 60 beeps. A key is held against the deadline too: Enter at 60.5 comes too late.
  // With two minutes, Enter at 62.5 follows two idle seconds of the last minute, so two beeps.
  const ScanCase cases[] = {
      {"Enter first gives empty", 1, {{kEnter, 0}}, "", 0, 0},
      {"typed keys then Enter", 1, {{'a', 0.3}, {'B', 0.3}, {kEnter, 0.3}}, "aB", 0, 0.9},
      {"Esc drops what was typed", 1, {{'a', 0}, {'b', 0}, {kEsc, 0.5}}, kEscText, 0, 0.5},
      {"control keys and low bytes appended",
       1,
       {{kHome, 0}, {kBackspace, 0}, {kF1, 0}, {256 + 'A', 0}, {kEnter, 0}},
       "\x01\x08\x1c"
       "A",
       0,
       0},
      {"one minute runs out with a beep per second", 1, {{kEnter, kMuchLater}}, kEscText, 60, 61},
      {"key after the deadline is dropped", 1, {{kEnter, 60.5}}, kEscText, 60, 60.5},
      {"no beep before the last minute", 2, {{kEnter, 60.5}}, "", 0, 60.5},
      {"beeps start in the last minute", 2, {{kEnter, 62.5}}, "", 2, 62.5},
      {"half a minute is all warning", 0.5, {{kEnter, kMuchLater}}, kEscText, 30, 31},
      {"time-out 0 ends once the clock moves", 0, {{kEnter, kMuchLater}}, kEscText, 0, 1},
      {"time-out 0 still reads a key at once", 0, {{kEnter, 0}}, "", 0, 0},
      {"negative time-out ends at the first test", -1, {{kEnter, 0}}, kEscText, 0, 0},
      {"F2 is ignored and counts as idle",
       1,
       {{'a', 0.2}, {FunctionKey(2), 0.2}, {'b', 0.2}, {kEnter, 0.2}},
       "ab",
       1,
       0.8},
      {"F2 before the last minute stays silent",
       2,
       {{FunctionKey(2), 0.5}, {kEnter, 0}},
       "",
       0,
       0.5},
      // The Enter is a guard: a clock that is not counted across midnight
      // would reach it instead of timing out.
      {"time-out across midnight runs its full length",
       5,
       {{kEnter, 400}},
       kEscText,
       60,
       301,
       kDay - 120},
  };
  for (const ScanCase& c : cases) {
    test::Rig rig(true, c.start);
    for (const Key& key : c.keys) rig.console.Push(key.code, key.after);
    EXPECT_EQ(SCAN_IN(rig.ctx, c.timeout), c.result) << c.name;
    EXPECT_EQ(rig.speaker.tones().size(), c.beeps) << c.name;
    EXPECT_NEAR(SecondsBetween(c.start, rig.clock.Seconds()), c.seconds_taken, 1e-6) << c.name;
    for (const auto& tone : rig.speaker.tones()) {
      EXPECT_EQ(tone.frequency, 2000) << c.name;
      EXPECT_EQ(tone.ticks, 1) << c.name;
    }
  }
}

TEST(ScanIn, KeysTypedBeforeTheCallAreDropped) {
  test::Rig rig;
  // Input can wait in two places, the KEYBOARD text and the console's type-ahead. Were either
  // kept, the result would be "q" or "xyz".
  rig.ctx.keyboard.KEYBOARD("q\r");
  rig.console.TypeAhead("xyz\r");
  rig.console.Type("ok\r");
  EXPECT_EQ(SCAN_IN(rig.ctx, 1), "ok");
}

TEST(ScanIn, NoEchoNoCursorMove) {
  test::Rig rig;
  // Four characters from column 4 leave the cursor at column 8, which is checked after the call.
  rig.screen.Write(3, 4, "text");
  std::vector<std::string> before;
  for (int row = 0; row < kRows; ++row) before.push_back(rig.screen.RowText(row));
  rig.console.Type("typed\r");
  SCAN_IN(rig.ctx, 1);
  for (int row = 0; row < kRows; ++row)
    EXPECT_EQ(rig.screen.RowText(row), before[static_cast<size_t>(row)]) << "row " << row;
  EXPECT_EQ(rig.screen.cursor_row(), 3);
  EXPECT_EQ(rig.screen.cursor_col(), 8);
}

// Hours below 10 get a blank in the afternoon but keep their zero in the morning; midnight stays
// 00 am, noon is 12 pm.
TEST(ClockText, TwelveHourTimes) {
  struct Case {
    const char* time;
    const char* ampm;
    const char* curtime;
  } cases[] = {
      {"00:05:00", "00:05:00 am", "00:05 am"}, {"09:30:15", "09:30:15 am", "09:30 am"},
      {"11:59:59", "11:59:59 am", "11:59 am"}, {"12:00:00", "12:00:00 pm", "12:00 pm"},
      {"13:45:00", " 1:45:00 pm", " 1:45 pm"}, {"22:10:00", "10:10:00 pm", "10:10 pm"},
      {"23:59:59", "11:59:59 pm", "11:59 pm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AMPM(c.time), c.ampm) << c.time;
    EXPECT_EQ(CURTIME(c.time), c.curtime) << c.time;
  }
}

}  // namespace
}  // namespace quendral
