/*
 * Exercises a Screen's colours, output, rectangles, boxes and change notices directly, with no
 * terminal behind it. Tests write to a new Screen and read characters and attributes back cell by
 * cell. A colour set with SETCOLOR applies to what is written afterwards, and positions count from
 * 0 up to row 24 and column 79.
 */
#include "services/screen.h"

#include <gtest/gtest.h>

#include "services/colour.h"

namespace quendral {
namespace {

TEST(ColourString, MissingItemsStayAndOldStringComesBack) {
  Screen screen;
  const std::string first = screen.SETCOLOR("GB+/B,N/BG");
  EXPECT_EQ(first, "W/N,N/W,N/N,N/N,N/W");
  // GB+ is 3 plus 8 for bright and B is 1, hence 0x1B. The string has no third item, so that
  // colour keeps its N/W.
  EXPECT_EQ(screen.colours().Get(kStandard), 0x1B);
  EXPECT_EQ(screen.colours().Get(kEnhanced), 0x30);
  EXPECT_EQ(screen.colours().Get(kUnselected), 0x70);
  const std::string second = screen.SETCOLOR(",W/R");
  // The item before the comma is empty and leaves the standard colour alone; W on R is 7 on 4, or
  // 0x47.
  EXPECT_EQ(screen.colours().Get(kStandard), 0x1B);
  EXPECT_EQ(screen.colours().Get(kEnhanced), 0x47);
  screen.SETCOLOR(second);
  EXPECT_EQ(screen.colours().Get(kEnhanced), 0x30);
  EXPECT_EQ(screen.SETCOLOR(), second);
}

TEST(ScreenOutput, WrapsAndNeverScrolls) {
  Screen screen;
  screen.SETCOLOR("W/B");
  screen.Write(3, 78, "abcd");
  EXPECT_EQ(screen.At(3, 78).ch, 'a');
  EXPECT_EQ(screen.At(3, 79).ch, 'b');
  EXPECT_EQ(screen.At(4, 0).ch, 'c');
  EXPECT_EQ(screen.At(4, 1).ch, 'd');
  EXPECT_EQ(screen.At(4, 1).attr, 0x17);

  screen.Write(24, 79, "xy");
  EXPECT_EQ(screen.At(24, 79).ch, 'x');
  EXPECT_EQ(screen.At(0, 0).ch, 'y') << "after the last cell output goes on at row 0";

  screen.Write(30, 2.9, "z");
  EXPECT_EQ(screen.At(24, 2).ch, 'z') << "a row past 24 is 24, a fraction is dropped";
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_col(), 3);
}

TEST(ScreenRectangles, SaveAndRestoreClipToTheScreen) {
  Screen screen;
  screen.Write(24, 78, "PQ");
  // The far corner is clipped to 24, 79, leaving 2 cells of 2 bytes each, the character before its
  // attribute.
  std::string strip = screen.SAVESCREEN(24, 78, 26, 85);
  ASSERT_EQ(strip.size(), 4u) << "rows past 24 and columns past 79 are clipped";
  EXPECT_EQ(strip[0], 'P');
  EXPECT_EQ(strip[2], 'Q');

  Screen other;
  other.RESTSCREEN(24, 78, 30, 90, strip);
  EXPECT_EQ(other.At(24, 78).ch, 'P');
  EXPECT_EQ(other.At(24, 79).ch, 'Q');

  // Two bytes are one cell, with a as its character and b as its attribute; the next cell is not
  // touched.
  other.RESTSCREEN(0, 0, 0, 79, "ab");  // a short string fills what it has
  EXPECT_EQ(other.At(0, 0).ch, 'a');
  EXPECT_EQ(other.At(0, 1).ch, ' ');
}

TEST(ScreenBoxes, FrameStringAndLineBox) {
  Screen screen;
  // The first eight characters run clockwise from the top left corner and the ninth fills the
  // inside.
  screen.Box(2, 3, 4, 6, "12345678.");
  EXPECT_EQ(screen.RowText(2).substr(3, 4), "1223");
  EXPECT_EQ(screen.RowText(3).substr(3, 4), "8..4");
  EXPECT_EQ(screen.RowText(4).substr(3, 4), "7665");
  // Left and right are the same column, which leaves a single vertical line.
  screen.LineBox(6, 10, 8, 10);
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(screen.At(row, 10).ch, 179);
  screen.LineBox(10, 10, 8, 10);  // bottom above top draws nothing
  EXPECT_EQ(screen.At(9, 10).ch, ' ');
}

TEST(ScreenBatch, ChangesAreHeardOnceWhenTheOutermostBatchEnds) {
  struct Counter : ScreenObserver {
    void ScreenChanged() override { ++heard; }
    int heard = 0;
  } counter;
  Screen screen;
  screen.SetObserver(&counter);
  screen.Write(0, 0, "a");
  EXPECT_EQ(counter.heard, 1);
  {
    const Screen::Batch outer(screen);
    screen.Write(0, 0, "b");
    {
      const Screen::Batch inner(screen);
      screen.SetCursor(3, 4);
    }
    screen.Write(1, 0, "c");
    EXPECT_EQ(counter.heard, 1) << "held while a batch lives";
  }
  // Two writes and a cursor move were held; the inner batch ending tells nothing while the outer
  // one lives.
  EXPECT_EQ(counter.heard, 2);
  { const Screen::Batch idle(screen); }
  EXPECT_EQ(counter.heard, 2) << "a batch without changes tells nothing";
  screen.SetObserver(nullptr);
}

TEST(ScreenClear, UsesCharacter255InTheStandardColour) {
  Screen screen;
  screen.SETCOLOR("GB+/B");
  screen.Clear();
  for (int row : {0, 12, 24})
    for (int col : {0, 40, 79}) {
      EXPECT_EQ(screen.At(row, col).ch, 255);
      EXPECT_EQ(screen.At(row, col).attr, 0x1B);
    }
}

}  // namespace
}  // namespace quendral
