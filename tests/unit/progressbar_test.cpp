/*
 * Draws the progress bar on an in-memory screen and reads the cells back. CREATEBAR lays out rows
 * 4 to 8, then PERCENTBAR updates the number in row 4 and the bar in row 5, so it has to come
 * second. The tests pin down how a fraction is cut to a whole percent, when a call redraws and how
 * often an observer hears of it.
 */
#include "toolkit/progressbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/rig.h"

namespace quendral {
namespace {

using test::Cells;
using test::Rig;

const std::string kEmpty(1, '\xb0'), kFull(1, '\xdb');

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ProgressBar : public ::testing::Test {
 protected:
  ProgressBar() {
    rig.ctx.screen.SETCOLOR("GB+/B,N/BG");
    rig.ctx.ClearScreen();
    CREATEBAR(rig.ctx);
  }
  Rig rig;
  Screen& screen = rig.screen;
};

TEST_F(ProgressBar, EmptyBarWithScaleAndLabel) {
  EXPECT_EQ(screen.RowText(5), Repeat(kEmpty, 80));
  std::string scale = Repeat("\xc4", 80);
  for (int cross : {19, 39, 59}) scale[static_cast<size_t>(cross)] = '\xc5';
  EXPECT_EQ(screen.RowText(6), scale);
  // Each label is centred on its cross: 25% takes columns 18 to 20 around 19, 50% takes 38 to 40
  // around 39, and 75% takes 58 to 60 around 59.
  EXPECT_EQ(screen.RowText(7), std::string(18, ' ') + "25%" + std::string(17, ' ') + "50%" +
                                   std::string(17, ' ') + "75%" + std::string(18, ' ') + "\xff");
  EXPECT_EQ(screen.RowText(8), " " + std::string(79, '\xff'));
  EXPECT_EQ(screen.RowText(4),
            std::string(32, ' ') + "Percent Complete " + std::string(31, '\xff'));
  EXPECT_EQ(screen.RowText(3), std::string(80, '\xff'));
  EXPECT_EQ(screen.RowText(9), std::string(80, '\xff'));
  const Attribute standard = screen.colours().Get(kStandard);
  for (int row = 4; row <= 8; ++row) EXPECT_EQ(screen.At(row, 0).attr, standard) << row;
}

TEST_F(ProgressBar, SampleValues) {
  struct Case {
    double fraction;
    const char* shown;  // columns 27 to 30
    // Follows the percent shown and not the fraction, as 4 * percent / 5 without the remainder: 28
    // gives 112 / 5 = 22 cells, 99 gives 396 / 5 = 79.
    int filled;
  } cases[] = {
      {0, "   0", 0},
      {0.015, "   1", 0},
      {0.025, "   2", 1},
      {0.25, "  25", 20},
      {0.5, "  50", 40},
      {0.29, "  28", 22},  // 0.29 * 100 is just below 29
      {0.999, "  99", 79},
      {1, " 100", 80},
      {1.5, " 100", 80},
      {-0.2, "   0", 0},
      {std::numeric_limits<double>::quiet_NaN(), "   0", 0},
  };
  for (const Case& c : cases) {
    // A new screen for each case, since a smaller fraction leaves the longer bar in place: the
    // -0.2 after 1.5 would find 80 cells filled.
    Rig fresh;
    fresh.ctx.ClearScreen();
    CREATEBAR(fresh.ctx);
    fresh.screen.SetCursorVisible(false);
    EXPECT_EQ(PERCENTBAR(fresh.ctx, c.fraction), 0);
    EXPECT_EQ(Cells(fresh.screen, 4, 27, 4), c.shown) << c.fraction;
    EXPECT_EQ(fresh.screen.RowText(5), Repeat(kFull, c.filled) + Repeat(kEmpty, 80 - c.filled))
        << c.fraction;
    EXPECT_EQ(Cells(fresh.screen, 4, 31, 17), " Percent Complete") << c.fraction;
    EXPECT_TRUE(fresh.screen.cursor_visible()) << c.fraction;
  }
}

TEST_F(ProgressBar, ASmallerFractionLeavesTheLongerBar) {
  PERCENTBAR(rig.ctx, 0.5);
  // 30 percent alone would fill 24 cells; the 40 from before stay while the number goes down.
  PERCENTBAR(rig.ctx, 0.305);
  EXPECT_EQ(Cells(screen, 4, 27, 4), "  30");
  EXPECT_EQ(screen.RowText(5), Repeat(kFull, 40) + Repeat(kEmpty, 40));
}

TEST_F(ProgressBar, FullBarOnARowOfItsOwn) {
  PERCENTBAR(rig.ctx, 1);
  EXPECT_EQ(screen.RowText(5), Repeat(kFull, 80));
  EXPECT_EQ(Cells(screen, 4, 0, 49), std::string(28, ' ') + "100 Percent Complete ");
  EXPECT_EQ(screen.RowText(6).substr(19, 1), "\xc5");  // the scale under it untouched
}

// The same fraction again redraws whatever was changed in between.
TEST_F(ProgressBar, SameFractionAfterOtherOutputRedraws) {
  PERCENTBAR(rig.ctx, 0.5);
  screen.Write(5, 0, "xx");
  screen.Write(4, 27, "????");
  screen.SetCursorVisible(false);
  PERCENTBAR(rig.ctx, 0.5);
  EXPECT_EQ(Cells(screen, 5, 0, 40), std::string(40, '\xDB'));
  EXPECT_EQ(Cells(screen, 4, 27, 4), "  50");
  EXPECT_TRUE(screen.cursor_visible());
  // 0.505 is still cut to 50, so nothing on the screen differs and the revision must not move.
  const uint64_t revision = screen.revision();
  PERCENTBAR(rig.ctx, 0.505);
  EXPECT_EQ(screen.revision(), revision) << "an unchanged bar is not drawn again";
  PERCENTBAR(rig.ctx, 0.51);
  EXPECT_EQ(Cells(screen, 4, 27, 4), "  51");
}

// A terminal draws when the screen tells it of a change: whenever it is
// told, the filled cells are those of the number shown, and one update
// tells it once.
TEST_F(ProgressBar, EveryChangeHeardShowsBarAndNumberAgreeing) {
  struct Watcher : ScreenObserver {
    explicit Watcher(const Screen& s) : screen(s) {}
    void ScreenChanged() override {
      ++heard;
      const std::string number = Cells(screen, 4, 27, 4);
      // Blank until the first update, and std::stoi would throw on it.
      const int percent = number == "    " ? 0 : std::stoi(number);
      const std::string bar = screen.RowText(5);
      // A full row has no other character, so npos turns negative here and is accepted with 100
      // percent only.
      const auto filled = static_cast<int>(bar.find_first_not_of('\xdb'));
      if (filled != 4 * percent / 5 && !(filled < 0 && percent == 100)) ++disagreeing;
    }
    const Screen& screen;
    int heard = 0;
    int disagreeing = 0;
  } watcher(screen);
  screen.SetObserver(&watcher);
  // Steps 1 and 2 both show 0 and step 300 shows 100, so just 101 of the 300 updates change
  // anything.
  for (int done = 1; done <= 300; ++done) {
    const int before = watcher.heard;
    PERCENTBAR(rig.ctx, done / 300.0);
    EXPECT_LE(watcher.heard - before, 1) << done;
  }
  // The watcher dies with this function, before the fixture's screen does.
  screen.SetObserver(nullptr);
  EXPECT_EQ(watcher.heard, 101) << "once for each of 0 to 100";
  EXPECT_EQ(watcher.disagreeing, 0);
}

}  // namespace
}  // namespace quendral
