/*
 * Runs NOVMENU on a rig and checks what it paints, what it returns and what it leaves behind. A
 * test gives the screen a known background, puts the entries in the shared values and queues the
 * keys before the call, because NOVMENU works through them before it returns. Cells, result and
 * colours are read afterwards. Pictures describe the whole screen, while the tables of cases look
 * at the few cells that they concern, with a new rig for each case.
 */
#include "toolkit/popupmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys.h"
#include "support/rig.h"
#include "textutil/strfuncs.h"

namespace quendral {
namespace {

// An attribute holds the background in its high four bits and the foreground in its low four: 0x1F
// is bright white, 15, on blue, 1.
constexpr Attribute kBack = 0x07;   // the caller's standard colour, W/N
constexpr Attribute kStd = 0x1F;    // the menu's standard colour, W+/B
constexpr Attribute kEnh = 0x4E;    // the menu's enhanced colour, GR+/R
constexpr Attribute kShade = 0x0C;  // the shadow attribute
constexpr uint8_t kPattern = 176;

// Pictures of screen areas. Characters: the frame by its shape, '!' the
// vertical line, '.' the background pattern, anything else itself.
// Attributes: b background, n menu standard, e enhanced, s shadow.
uint8_t PictureChar(char c) {
  switch (c) {
    case '[':
      return 201;
    case ']':
      return 187;
    case '{':
      return 204;
    case '}':
      return 185;
    case '<':
      return 200;
    case '>':
      return 188;
    case '=':
      return 205;
    case '|':
      return 186;
    case '!':
      return 179;
    case '.':
      return kPattern;
    default:
      return static_cast<uint8_t>(c);
  }
}

Attribute PictureAttr(char c) {
  switch (c) {
    case 'n':
      return kStd;
    case 'e':
      return kEnh;
    case 's':
      return kShade;
    default:
      return kBack;
  }
}

// The extent comes from chars alone, and attrs is read at the same places without a check of its
// own, so both need the same rows of the same lengths.
struct Picture {
  int top, left;
  std::vector<std::string> chars, attrs;
};

// Compares every cell of the screen: inside the picture with it, outside
// with the untouched background.
void ExpectScreen(const Screen& screen, const Picture& p) {
  std::string mismatches;
  int count = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      Cell want{kPattern, kBack};
      const int r = row - p.top, c = col - p.left;
      // r and c are negative above and to the left of the picture, so they are tested before the
      // casts to size_t that index it.
      if (r >= 0 && r < static_cast<int>(p.chars.size()) && c >= 0 &&
          c < static_cast<int>(p.chars[static_cast<size_t>(r)].size())) {
        want = {PictureChar(p.chars[static_cast<size_t>(r)][static_cast<size_t>(c)]),
                PictureAttr(p.attrs[static_cast<size_t>(r)][static_cast<size_t>(c)])};
      }
      const Cell& got = screen.At(row, col);
      // Every mismatch is counted but only the first 12 are described: with 80 wrong cells the
      // message lists 12 and the count says 80.
      if (got == want || ++count > 12) continue;
      mismatches += "(" + std::to_string(row) + "," + std::to_string(col) + ") got " +
                    std::to_string(got.ch) + "/" + std::to_string(got.attr) + " want " +
                    std::to_string(want.ch) + "/" + std::to_string(want.attr) + "\n";
    }
  }
  EXPECT_EQ(count, 0) << mismatches;
}

// The caller's screen: the background pattern in the caller's colours, and
// the menu's colours and shadow in the shared values.
void SetUpCaller(test::Rig& rig) {
  // The colour is set before the pattern is written, which is how the background gets 0x07. The
  // menu's colours go only into the shared values, so the two settings differ when NOVMENU starts.
  rig.screen.SETCOLOR("W/N,G/N");
  for (int row = 0; row < kRows; ++row) rig.screen.Write(row, 0, REPLICATE(CHR(kPattern), 80));
  rig.ctx.shared.NORMCOLOR = "W+/B,GR+/R";
  rig.ctx.shared.SHADOW = kShade;
}

class NovMenu : public ::testing::Test {
 protected:
  NovMenu() {
    SetUpCaller(rig);
    // Without an argument SETCOLOR gives the present setting; tests compare it again after NOVMENU
    // to see that the caller's colours came back.
    caller_colours = rig.screen.SETCOLOR();
  }
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) rig.console.Push(key);
  }

  test::Rig rig;
  std::string caller_colours;
};

TEST_F(NovMenu, ThreeEntriesStayOnScreen) {
  rig.ctx.shared.PCHOICES = {"ABC", "DOUBLE", "EXIT"};
  Keys({keys::kEsc});
  EXPECT_EQ(NOVMENU(rig.ctx, "MENU", false, 3), 0);
  // The widest entry has 6 characters, so the frame holds 8 cells, a blank, the line and the
  // entry, and spans columns 35 to 44. The bar covers just the entry's 6 cells. The shadow changes
  // attributes and leaves the pattern's characters.
  ExpectScreen(rig.screen, {9,
                            34,
                            {
                                ".[========]...",
                                ".|  MENU  |...",
                                ".{========}...",
                                ".| !ABC   |...",
                                ".| !DOUBLE|...",
                                ".| !EXIT  |...",
                                ".<========>...",
                                "..............",
                            },
                            {
                                "bnnnnnnnnnnbbb",
                                "bnnnnnnnnnnssb",
                                "bnnnnnnnnnnssb",
                                "bnnneeeeeenssb",
                                "bnnnnnnnnnnssb",
                                "bnnnnnnnnnnssb",
                                "bnnnnnnnnnnssb",
                                "bbsssssssssssb",
                            }});
  EXPECT_EQ(rig.screen.SETCOLOR(), caller_colours);
}

TEST_F(NovMenu, FourEntriesOfOddWidth) {
  rig.ctx.shared.PCHOICES = {"ALPHA", "BETA", "GAMMA", "DELTA"};
  Keys({keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(NOVMENU(rig.ctx, "PICK", false, 4), 3);
  // Width 5 starts the frame on column 35, as width 6 does, and ends it one column earlier. Two
  // Downs bring the bar from row 12 to GAMMA on row 14.
  ExpectScreen(rig.screen, {9,
                            34,
                            {
                                ".[=======]...",
                                ".|  PICK |...",
                                ".{=======}...",
                                ".| !ALPHA|...",
                                ".| !BETA |...",
                                ".| !GAMMA|...",
                                ".| !DELTA|...",
                                ".<=======>...",
                                ".............",
                            },
                            {
                                "bnnnnnnnnnbbb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bnnneeeeenssb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bbssssssssssb",
                            }});
  EXPECT_EQ(rig.screen.SETCOLOR(), caller_colours);
}

TEST_F(NovMenu, NoEntriesReturnsAtOnce) {
  Keys({keys::kEnter});
  EXPECT_EQ(NOVMENU(rig.ctx, "EMPTY", false, 0), 0);
  // The Enter still in the queue shows that NOVMENU read no key.
  EXPECT_EQ(rig.console.keys_left(), 1u);
  // With no entries the title's 5 characters set the width, and the bottom border follows the
  // dividing line directly. The frame starts on row 11, not on row 9 as with three or four
  // entries.
  ExpectScreen(rig.screen, {11,
                            34,
                            {
                                ".[=======]...",
                                ".| EMPTY |...",
                                ".{=======}...",
                                ".<=======>...",
                                ".............",
                            },
                            {
                                "bnnnnnnnnnbbb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bnnnnnnnnnssb",
                                "bbssssssssssb",
                            }});
  EXPECT_EQ(rig.screen.SETCOLOR(), caller_colours);
}

TEST(NovMenuTitle, Placement) {
  // Blanks at either end count in a title's length, but leading ones do not push the text along:
  // both titles of four characters show their A on column 38, three past the border on 35.
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    const char* title;
    int row, col;
    const char* cells;  // from the left border to the right one
  } cases[] = {
      {"longer title sets the width", {"A", "B"}, "SELECT ONE", 11, 33, "| SELECT ONE |"},
      {"leading blanks shift it left", {"DOUBLE"}, "  AB", 11, 35, "|  AB    |"},
      {"trailing blanks shift it left", {"DOUBLE"}, "AB  ", 11, 35, "|  AB    |"},
      {"odd length: middle character on column 39", {"ABCD"}, "XYZ", 11, 36, "| XYZ  |"},
  };
  for (const Case& c : cases) {
    test::Rig rig;
    SetUpCaller(rig);
    rig.ctx.shared.PCHOICES = c.entries;
    rig.console.Push(keys::kEsc);
    NOVMENU(rig.ctx, c.title, false, static_cast<int>(c.entries.size()));
    std::string want;
    for (const char* p = c.cells; *p; ++p) want += static_cast<char>(PictureChar(*p));
    EXPECT_EQ(test::Cells(rig.screen, c.row, c.col, LEN(want)), want) << c.name;
  }
}

TEST(NovMenuKeys, ChooseAndHighlight) {
  using namespace keys;
  struct Case {
    const char* name;
    // Five Downs on four entries stop at 4, where a bar that wrapped round would end on 2. A
    // letter chooses without Enter, in either case, and is looked for from the top: with the bar
    // on entry 3, avocado, an A still gives 1, APPLE.
    std::vector<int> keys;
    int result;
    // Kept apart from the result because Esc returns 0 wherever the bar is: after one Down it
    // leaves entry 2 highlighted.
    int highlighted;  // the entry left in the enhanced colour
  } cases[] = {
      {"Enter at once", {kEnter}, 1, 1},
      {"Esc at once", {kEsc}, 0, 1},
      {"Esc after moving", {kDown, kEsc}, 0, 2},
      {"Up on the first", {kUp, kEnter}, 1, 1},
      {"Down past the last", {kDown, kDown, kDown, kDown, kDown, kEnter}, 4, 4},
      {"Right and Left", {kDown, kRight, kLeft, kEnter}, 2, 2},
      {"End", {kEnd, kEnter}, 4, 4},
      {"Home", {kEnd, kUp, kHome, kEnter}, 1, 1},
      {"PgUp takes", {kDown, kPgUp}, 2, 2},
      {"PgDn takes", {kDown, kPgDn}, 2, 2},
      {"Ctrl-W takes", {kDown, kCtrlW}, 2, 2},
      {"letter of two entries takes the first", {'a'}, 1, 1},
      {"capital letter from below", {kDown, kDown, 'A'}, 1, 1},
      {"letter", {'b'}, 2, 2},
      {"letter of a trimmed entry", {'C'}, 4, 4},
      {"unknown letter and F2 do nothing", {'z', FunctionKey(2), kDown, kEnter}, 2, 2},
  };
  for (const Case& c : cases) {
    test::Rig rig;
    SetUpCaller(rig);
    rig.ctx.shared.PCHOICES = {"APPLE", "BANANA", "avocado", "  cherry "};
    for (int key : c.keys) rig.console.Push(key);
    EXPECT_EQ(NOVMENU(rig.ctx, "FRUIT", false, 4), c.result) << c.name;
    // W 7, so the entries stand on rows 12 to 15 from column 37.
    for (int entry = 1; entry <= 4; ++entry) {
      // The entries without the bar are checked too, so a bar that a move failed to clear is
      // noticed. The menu is still there to read because it was not opened as a popup.
      const Attribute want = entry == c.highlighted ? kEnh : kStd;
      for (int col = 37; col <= 43; ++col)
        EXPECT_EQ(rig.screen.At(11 + entry, col).attr, want) << c.name << ", entry " << entry;
    }
  }
}

TEST_F(NovMenu, EntriesAreTrimmedAndPadded) {
  // The count passed is 3, so the fourth entry is not trimmed and its 10 characters do not widen
  // the menu: the width stays 6, from BANANA.
  rig.ctx.shared.PCHOICES = {"  apple ", "BANANA", " cherry", "left alone"};
  Keys({'C'});
  EXPECT_EQ(NOVMENU(rig.ctx, "FRUIT", false, 3), 3);
  const std::vector<std::string> want = {"apple ", "BANANA", "cherry", "left alone"};
  // NOVMENU changes the shared entries themselves, to the trimmed text padded to the width, so
  // apple gains one blank.
  EXPECT_EQ(rig.ctx.shared.PCHOICES, want);
  // W 6: entries from column 38 on rows 12 to 14.
  EXPECT_EQ(test::Cells(rig.screen, 12, 37, 8),
            "\xB3"
            "apple \xBA");
}

TEST_F(NovMenu, PopupRestoresTheScreen) {
  // Letter and attribute both change from one cell to the next, so a cell put back in the wrong
  // place shows. Row 1, column 2 gets E, as 82 % 26 is 4, and attribute 13; its right neighbour
  // gets F and 16.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      rig.screen.WriteAttr(row, col, std::string(1, static_cast<char>('A' + (row * 80 + col) % 26)),
                           static_cast<Attribute>((row * 7 + col * 3) % 256));
  std::vector<Cell> before;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) before.push_back(rig.screen.At(row, col));
  rig.ctx.shared.PCHOICES = {"ABC", "DOUBLE", "EXIT"};
  Keys({keys::kDown, keys::kEnter});

  EXPECT_EQ(NOVMENU(rig.ctx, "MENU", true, 3), 2);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      EXPECT_EQ(rig.screen.At(row, col), before[static_cast<size_t>(row * kCols + col)])
          << "row " << row << " col " << col;
  EXPECT_EQ(rig.screen.SETCOLOR(), caller_colours);
}

}  // namespace
}  // namespace quendral
