/*
 * Draws a Screen with a Renderer and compares the bytes meant for the terminal. The renderer
 * remembers what it sent last, so Frame returns just the difference, and an empty string when
 * there is none. Most tests start from Drawn, which has already taken the first whole frame, then
 * change the screen and call Next. Invalidate, or a different number of rows, makes the next frame
 * a whole one.
 */
#include "terminal/renderer.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

size_t Count(const std::string& haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t pos = haystack.find(needle); pos != std::string::npos;
       pos = haystack.find(needle, pos + 1))
    ++n;
  return n;
}

// A screen with its cursor hidden, drawn once, so that a test sees only
// the changes it makes.
struct Drawn {
  explicit Drawn(Renderer::Options options = {}) : renderer(options) {
    screen.SetCursorVisible(false);
    first = renderer.Frame(screen, kRows);
  }
  std::string Next(int rows = kRows) { return renderer.Frame(screen, rows); }
  Screen screen;
  Renderer renderer;
  std::string first;
};

TEST(Renderer, FirstFrameDrawsEveryCellAsACharacter) {
  Drawn d;
  EXPECT_EQ(d.first.rfind("\x1b[?25l\x1b[1;1H\x1b[0;37;40m", 0), 0u)
      << "starts at home, cursor off";
  // No escape sequence in this frame contains a blank, and H ends only cursor moves, so counting
  // these characters counts cells and moves.
  EXPECT_EQ(Count(d.first, " "), static_cast<size_t>(kRows * kCols));
  EXPECT_EQ(Count(d.first, "H"), static_cast<size_t>(kRows)) << "one move per row";
  for (const char* erase : {"\x1b[2J", "\x1b[J", "\x1b[K", "\x1b[X"})
    EXPECT_EQ(d.first.find(erase), std::string::npos) << "erase sequence";
  EXPECT_EQ(d.Next(), "") << "nothing changed";
}

TEST(Renderer, SendsOnlyChangedCells) {
  struct Case {
    const char* name;
    void (*change)(Screen&);
    // Positions sent count from 1, so row 3, column 10 becomes 4;11. The first frame left the
    // colour at 0;37;40, so cells written in it need no colour sequence.
    const char* bytes;
  } cases[] = {
      {"one cell", [](Screen& s) { s.Write(3, 10, "X"); }, "\x1b[4;11HX"},
      {"adjacent cells: one move", [](Screen& s) { s.Write(3, 10, "AB"); }, "\x1b[4;11HAB"},
      {"apart: two moves",
       [](Screen& s) {
         s.Write(3, 10, "A");
         s.Write(3, 20, "B");
       },
       "\x1b[4;11HA\x1b[4;21HB"},
      {"past the last column: an explicit move", [](Screen& s) { s.Write(3, 79, "AB"); },
       "\x1b[4;80HA\x1b[5;1HB"},
      {"rewritten with the same", [](Screen& s) { s.Write(0, 0, "  "); }, ""},
      {"colour set once for a run", [](Screen& s) { s.WriteAttr(0, 0, "ab", 0x1B); },
       "\x1b[1;1H\x1b[0;96;44mab"},
      {"the same characters in a new colour", [](Screen& s) { s.WriteAttr(3, 10, "  ", 0x1B); },
       "\x1b[4;11H\x1b[0;96;44m  "},
  };
  for (const Case& c : cases) {
    Drawn d;
    c.change(d.screen);
    EXPECT_EQ(d.Next(), c.bytes) << c.name;
  }
}

TEST(Renderer, ColourChangesOnlyWhereTheAttributeChanges) {
  Drawn d;
  d.screen.WriteAttr(5, 0, "ab", 0x1B);
  d.screen.WriteAttr(5, 2, "c", 0x07);
  d.screen.WriteAttr(5, 3, "d", 0x07);
  d.screen.WriteAttr(6, 0, "e", 0x07);
  // The c and d share a colour, which is sent once; e keeps it across the move to the next row.
  EXPECT_EQ(d.Next(), "\x1b[6;1H\x1b[0;96;44mab\x1b[0;37;40mcd\x1b[7;1He");
}

TEST(Renderer, AttributeToSgr) {
  struct Case {
    // The low four bits are the foreground, 8 making it bright, the next three the background, and
    // 0x80 is blinking. Red and blue trade places in SGR: 0x1B is bright 3 on 1, sent as 96 and
    // 44. Without colours, bright becomes 1, a background other than 0 becomes 7 and blinking
    // stays 5.
    Attribute attr;
    const char* color;
    const char* mono;
  } cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0m"},       {0x0F, "\x1b[0;97;40m", "\x1b[0;1m"},
      {0x01, "\x1b[0;34;40m", "\x1b[0m"},       {0x04, "\x1b[0;31;40m", "\x1b[0m"},
      {0x02, "\x1b[0;32;40m", "\x1b[0m"},       {0x03, "\x1b[0;36;40m", "\x1b[0m"},
      {0x05, "\x1b[0;35;40m", "\x1b[0m"},       {0x06, "\x1b[0;33;40m", "\x1b[0m"},
      {0x1B, "\x1b[0;96;44m", "\x1b[0;1;7m"},   {0x30, "\x1b[0;30;46m", "\x1b[0;7m"},
      {0x70, "\x1b[0;30;47m", "\x1b[0;7m"},     {0x40, "\x1b[0;30;41m", "\x1b[0;7m"},
      {0x8F, "\x1b[0;97;40;5m", "\x1b[0;1;5m"}, {0xCE, "\x1b[0;93;41;5m", "\x1b[0;1;7;5m"},
  };
  // The first option chooses UTF-8 over ASCII glyphs, the second colours over plain attributes.
  const Renderer color({true, true});
  const Renderer mono({true, false});
  for (const Case& c : cases) {
    EXPECT_EQ(color.Sgr(c.attr), c.color) << "attribute " << int{c.attr};
    EXPECT_EQ(mono.Sgr(c.attr), c.mono) << "attribute " << int{c.attr};
  }
}

TEST(Renderer, Utf8AndAsciiGlyphs) {
  struct Case {
    // A code of the old PC character set, where 219 is the full block; 0 and 255 both go out as a
    // blank.
    uint8_t ch;
    const char* utf8;
    const char* ascii;
  } cases[] = {{176, "\xe2\x96\x91", ":"},
               {219, "\xe2\x96\x88", "#"},
               {201, "\xe2\x95\x94", "+"},
               {205, "\xe2\x95\x90", "="},
               {186, "\xe2\x95\x91", "|"},
               {196, "\xe2\x94\x80", "-"},
               {255, " ", " "},
               {0, " ", " "},
               {'A', "A", "A"}};
  const Renderer utf8({true, true});
  const Renderer ascii({false, true});
  for (const Case& c : cases) {
    std::string u, a;
    utf8.AppendGlyph(u, c.ch);
    ascii.AppendGlyph(a, c.ch);
    EXPECT_EQ(u, c.utf8) << "code " << int{c.ch};
    EXPECT_EQ(a, c.ascii) << "code " << int{c.ch};
  }
}

TEST(Renderer, AsciiFrameHasOnlyAsciiBytes) {
  Screen screen;
  // Covers every code on the first four rows; 255 lands at row 3, column 15.
  for (int code = 0; code < 256; ++code)
    screen.Write(code / kCols, code % kCols, std::string(1, static_cast<char>(code)));
  Renderer ascii({false, true});
  for (char byte : ascii.Frame(screen, kRows)) ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
}

TEST(Renderer, CursorShownWhereTheScreenHasIt) {
  Drawn d;
  d.screen.SetCursor(6, 49);
  d.screen.SetCursorVisible(true);
  EXPECT_EQ(d.Next(), "\x1b[7;50H\x1b[?25h");
  EXPECT_EQ(d.Next(), "") << "already there";
  // Writing leaves the screen's cursor after the x, where the terminal's also ends up, so no move
  // is needed before showing it. After the SetCursor below the two differ and 7;50 is sent.
  d.screen.Write(0, 0, "x");
  EXPECT_EQ(d.Next(), "\x1b[?25l\x1b[1;1Hx\x1b[?25h") << "output moved it behind the x";
  d.screen.Write(0, 0, "y");
  d.screen.SetCursor(6, 49);
  EXPECT_EQ(d.Next(), "\x1b[?25l\x1b[1;1Hy\x1b[7;50H\x1b[?25h") << "hidden while drawing";
  d.screen.SetCursorVisible(false);
  EXPECT_EQ(d.Next(), "\x1b[?25l");
  EXPECT_EQ(d.Next(), "");
}

TEST(Renderer, InsertCursorIsABarUntilTheNormalShapeComesBack) {
  Drawn d;
  EXPECT_FALSE(d.renderer.cursor_shaped());
  EXPECT_EQ(d.first.find(" q"), std::string::npos) << "the terminal's own shape left alone";
  // Shape 6 is a steady bar and 0 hands the choice back to the terminal; cursor_shaped tells which
  // of the two holds.
  d.screen.SetCursorShape(CursorShape::kInsert);
  EXPECT_EQ(d.Next(), "\x1b[6 q");
  EXPECT_TRUE(d.renderer.cursor_shaped());
  EXPECT_EQ(d.Next(), "") << "already a bar";
  d.renderer.Invalidate();
  EXPECT_NE(d.Next().find("\x1b[6 q"), std::string::npos) << "a whole frame sets it again";
  d.screen.SetCursorShape(CursorShape::kNormal);
  EXPECT_EQ(d.Next(), "\x1b[0 q");
  EXPECT_FALSE(d.renderer.cursor_shaped());
}

TEST(Renderer, ShortTerminalDrawsTheRowsThatFit) {
  Drawn d;
  d.screen.Write(23, 0, "a");
  d.screen.Write(24, 0, "b");
  // Row 24 is the 25th, just past a terminal of 24 rows, so its text is left out and its cursor
  // stays hidden.
  d.screen.SetCursor(24, 5);
  d.screen.SetCursorVisible(true);
  const std::string frame = d.Next(24);
  EXPECT_EQ(frame.find("\x1b[25;"), std::string::npos) << "row 24 drawn";
  EXPECT_NE(frame.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[?25h"), std::string::npos) << "cursor shown off the terminal";
  // A new row count redraws all 24 * 80 = 1920 cells, of which the a takes one.
  EXPECT_EQ(Count(frame, " "), static_cast<size_t>(24 * kCols - 1)) << "redrawn whole";
}

TEST(Renderer, InvalidateDrawsEverythingAgain) {
  Drawn d;
  d.renderer.Invalidate();
  EXPECT_EQ(d.Next(), d.first);
}

}  // namespace
}  // namespace quendral
