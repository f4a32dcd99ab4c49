// A whole program context in memory: fake clock, scripted keys, recorded
// tones, and a screen to look at.
#pragma once

#include <string>

#include "run/run_context.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/recording_speaker.h"

namespace quendral::test {

struct Rig {
  explicit Rig(bool color = true, double seconds = 12 * 3600.0)
      : clock(seconds), console(&clock, color), ctx(screen, console, clock, speaker) {}

  Screen screen;
  FakeClock clock;
  FakeConsole console;
  RecordingSpeaker speaker;
  RunContext ctx;
};

// The characters of `count` cells of a row from `col`, as bytes.
inline std::string Cells(const Screen& screen, int row, int col, int count) {
  return screen.RowText(row).substr(static_cast<size_t>(col), static_cast<size_t>(count));
}

}  // namespace quendral::test
