/*
 * Checks the drawing of frames, shadows and centred text by looking at the screen of a Rig cell by
 * cell. The fixture sets the standard colour and paints the background pattern first, so each test
 * can tell a drawn cell from an untouched one by its character and attribute. MAKE_BOX is tested
 * on given corners, CENTER and CENTER2 on the positions they work out. Two tests look past the
 * cells, at what the console is told and at when an observer hears of a change.
 */
#include "toolkit/box.h"

#include <gtest/gtest.h>

#include "support/rig.h"
#include "textutil/strfuncs.h"

namespace quendral {
namespace {

using test::Cells;
using test::Rig;

// The high digit is the background, B = 1. The low one is the foreground, GB = 3 plus 8 for the +,
// which makes 11, or B.
constexpr Attribute kStandardAttr = 0x1B;  // GB+/B
constexpr Attribute kShadowAttr = 3;

// Starts each test from a screen full of character 176 in the standard colour. The colour is set
// before painting because PAINTSCREE uses the current one.
class BoxTest : public ::testing::Test {
 protected:
  BoxTest() {
    rig.ctx.screen.SETCOLOR("GB+/B,N/BG");
    PAINTSCREE(rig.ctx);
  }
  const Screen& screen() { return rig.screen; }
  // Checks the double frame with a blank interior over (t,l)-(b,r).
  void ExpectFrame(int t, int l, int b, int r, bool blank_interior = true) {
    // With `blank_interior` false the inner cells are skipped altogether, for boxes that already
    // hold text. Corners are tested before edges, since a corner lies on both an edge row and an
    // edge column.
    for (int row = t; row <= b; ++row)
      for (int col = l; col <= r; ++col) {
        const bool edge_row = row == t || row == b, edge_col = col == l || col == r;
        int expected = ' ';
        if (row == t && col == l)
          expected = 201;
        else if (row == t && col == r)
          expected = 187;
        else if (row == b && col == r)
          expected = 188;
        else if (row == b && col == l)
          expected = 200;
        else if (edge_row)
          expected = 205;
        else if (edge_col)
          expected = 186;
        else if (!blank_interior)
          continue;
        ASSERT_EQ(screen().At(row, col).ch, expected) << "row " << row << " col " << col;
        ASSERT_EQ(screen().At(row, col).attr, kStandardAttr) << "row " << row << " col " << col;
      }
  }
  // Checks that exactly the shadow cells of a frame (t,l)-(b,r) carry the
  // shadow attribute over the background pattern, and their neighbours not.
  void ExpectShadow(int t, int l, int b, int r) {
    // The shadow lies one cell down and to the right. For (5,16)-(8,62) it is row 9 from column 17
    // to 63 and column 63 from row 6 to 9, while (9,16) and (5,63) keep the standard colour. The
    // box must end at least one cell before the bottom and right edges.
    for (int col = l + 1; col <= r + 1; ++col) {
      EXPECT_EQ(screen().At(b + 1, col).attr, kShadowAttr) << "bottom col " << col;
      // A shadow changes only the attribute; the pattern's character shows through.
      EXPECT_EQ(screen().At(b + 1, col).ch, 176) << "bottom col " << col;
    }
    for (int row = t + 1; row <= b + 1; ++row)
      EXPECT_EQ(screen().At(row, r + 1).attr, kShadowAttr) << "right row " << row;
    EXPECT_EQ(screen().At(b + 1, l).attr, kStandardAttr);
    EXPECT_EQ(screen().At(t, r + 1).attr, kStandardAttr);
    // With the shadow in the last column there is no neighbour to look at.
    if (r + 2 < kCols) {
      EXPECT_EQ(screen().At(b + 1, r + 2).attr, kStandardAttr);
    }
  }
  Rig rig;
};

// A console that shows lines is told each centred text once, without its
// blanks around it: the title that every screen repeats comes only once.
TEST_F(BoxTest, CentredTextIsSaidOnceToAConsoleOfLines) {
  // The blanks are dropped before comparing, so " Title " and "Title" count as the same text.
  rig.console.ShowLines();
  for (const char* text : {" Title ", " Creating databases. ", " Title ", " Done. ", "Title"})
    CENTER2(rig.ctx, text, 7);
  EXPECT_EQ(rig.console.transcript(), "Title\nCreating databases.\nDone.\n");
  EXPECT_EQ(Cells(screen(), 7, 37, 5), "Title") << "drawn all the same";

  // A second rig that is not switched to lines, for the opposite case.
  Rig on_screen;
  CENTER2(on_screen.ctx, " Title ", 7);
  EXPECT_EQ(on_screen.console.transcript(), "")
      << "a console that shows the screen is told nothing";
}

TEST_F(BoxTest, PaintsEveryCellWithLightShade) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      ASSERT_EQ(screen().At(row, col).ch, 176);
      ASSERT_EQ(screen().At(row, col).attr, kStandardAttr);
    }
}

TEST_F(BoxTest, FormBox) {
  MAKE_BOX(rig.ctx, 5, 16, 8, 62, 3);
  ExpectFrame(5, 16, 8, 62);
  ExpectShadow(5, 16, 8, 62);
}

TEST_F(BoxTest, FourArgumentsMeanShadowThree) {
  MAKE_BOX(rig.ctx, 5, 16, 8, 62);
  ExpectShadow(5, 16, 8, 62);
}

// Centring an odd number of characters gives positions that end in .5, so columns are cut to whole
// numbers: 11.5 draws at 11 and 67.5 at 67. Comparing whole screens covers the shadow as well.
TEST_F(BoxTest, HalfColumnsDrawLikeTheirIntegerParts) {
  Rig whole;
  whole.ctx.screen.SETCOLOR("GB+/B,N/BG");
  PAINTSCREE(whole.ctx);
  MAKE_BOX(whole.ctx, 1, 11, 3, 67, 3);
  MAKE_BOX(rig.ctx, 1, 11.5, 3, 67.5, 3);
  EXPECT_EQ(rig.screen.SAVESCREEN(0, 0, 24, 79), whole.screen.SAVESCREEN(0, 0, 24, 79));
}

// Row 24 and column 79 are the last ones. The first box keeps only its right shadow, the second
// only its bottom one, here checked by hand because ExpectShadow would look outside the screen.
TEST_F(BoxTest, ShadowIsClippedAtTheScreenEdges) {
  MAKE_BOX(rig.ctx, 20, 10, 24, 30, 3);
  ExpectFrame(20, 10, 24, 30);
  for (int row = 21; row <= 24; ++row) EXPECT_EQ(screen().At(row, 31).attr, kShadowAttr);
  MAKE_BOX(rig.ctx, 2, 60, 6, 79, 3);
  ExpectFrame(2, 60, 6, 79);
  for (int col = 61; col <= 79; ++col) EXPECT_EQ(screen().At(7, col).attr, kShadowAttr);
}

TEST_F(BoxTest, LaterBoxReplacesShadowCells) {
  MAKE_BOX(rig.ctx, 5, 16, 8, 62, 3);
  // The first box throws its shadow on row 9 from column 17 to 63, so this box's top left corner
  // lands on shadowed cells.
  MAKE_BOX(rig.ctx, 9, 20, 11, 30, 3);
  EXPECT_EQ(screen().At(9, 20).ch, 201);
  EXPECT_EQ(screen().At(9, 20).attr, kStandardAttr);
}

TEST_F(BoxTest, BannerWorkedExample) {
  const std::string banner = " BBS List File Compare Utility -- Tessarvonik Software ";
  ASSERT_EQ(banner.size(), 55u);
  // (80 - 55) / 2 = 12.5. The text is drawn from column 12 to 66, its frame takes columns 11 to 67
  // and rows 1 to 3, and the shadow reaches column 68 and row 4.
  EXPECT_DOUBLE_EQ(CENTER2(rig.ctx, banner, 2), 12.5);
  ExpectFrame(1, 11, 3, 67, false);
  EXPECT_EQ(Cells(screen(), 2, 12, 55), banner);
  for (int col = 12; col <= 68; ++col) EXPECT_EQ(screen().At(4, col).attr, kShadowAttr);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(screen().At(row, 68).attr, kShadowAttr);
  EXPECT_EQ(screen().At(4, 11).attr, kStandardAttr);
}

// CENTER gives (width - length) / 2, with 80 when no width is given: (40 - 3) / 2 = 18.5 and (80 -
// 3) / 2 = 38.5. In CENTER2 the width does not move the text: 40 characters with width 40 still
// start at 20, not at 0.
TEST_F(BoxTest, CenteredPositions) {
  struct Case {
    int length;
    double line;
    std::optional<double> width;
    bool boxed;
    double expected;
  } cases[] = {
      {40, 11, std::nullopt, true, 20},
      {40, 11, 40, true, 20},
      {3, 5, 40, false, 18.5},
      {3, 5, std::nullopt, false, 38.5},
  };
  for (const Case& c : cases) {
    const std::string text(static_cast<size_t>(c.length), 'x');
    double pos =
        c.boxed ? CENTER2(rig.ctx, text, c.line, c.width) : CENTER(rig.ctx, text, c.line, c.width);
    EXPECT_DOUBLE_EQ(pos, c.expected) << c.length << " chars, boxed " << c.boxed;
    EXPECT_EQ(screen().At(static_cast<int>(c.line), static_cast<int>(pos)).ch, 'x');
  }
  // CENTER2 with 40 characters on row 11: frame columns 19 to 60, rows 10 to 12.
  EXPECT_EQ(screen().At(10, 19).ch, 201);
  EXPECT_EQ(screen().At(12, 60).ch, 188);
}

// A terminal draws when told of a change: it is told once, when the box
// holds its text and the cursor stands inside it, never on the frame.
TEST_F(BoxTest, CenterTwoIsOneChangeWithTheCursorInsideItsBox) {
  // Copies the cursor and the text at the moment it is told, so the checks below see the screen as
  // a terminal would then, not as it is afterwards.
  struct Watcher : ScreenObserver {
    explicit Watcher(const Screen& s) : screen(s) {}
    void ScreenChanged() override {
      ++heard;
      cursor = {screen.cursor_row(), screen.cursor_col()};
      text = Cells(screen, 12, 24, 31);
    }
    const Screen& screen;
    int heard = 0;
    std::pair<int, int> cursor;
    std::string text;
  } watcher(screen());
  // Attached after the fixture has painted, so that only CENTER2's own change is counted.
  rig.screen.SetObserver(&watcher);
  const std::string farewell = " Thank you for using QUENDRAL! ";
  CENTER2(rig.ctx, farewell, 12);
  // Detached because the screen belongs to the fixture and outlives this local watcher.
  rig.screen.SetObserver(nullptr);
  EXPECT_EQ(watcher.heard, 1);
  EXPECT_EQ(watcher.text, farewell);
  // 31 characters start at column 24, from 24.5, and so end at 54; the frame's right side is at
  // 55.
  EXPECT_EQ(watcher.cursor, std::make_pair(12, 54)) << "the text's last cell, left of the frame";
  EXPECT_EQ(screen().At(12, 55).ch, 186);
}

// The frame stands one row above the text, so row 1 is the highest line whose box still fits on
// the screen.
TEST_F(BoxTest, CenterTwoOnRowOneReachesRowZero) {
  CENTER2(rig.ctx, " BBS List File Compare Utility -- Tessarvonik Software ", 1);
  EXPECT_EQ(screen().At(0, 11).ch, 201);
  EXPECT_EQ(screen().At(2, 11).ch, 200);
}

}  // namespace
}  // namespace quendral
