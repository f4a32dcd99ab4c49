/*
 * Checks the yes/no question that YES asks, both as a box on the screen and as a line of text on a
 * console that shows lines. The tests queue their keys or typed lines before the call, because YES
 * reads its answer from the console before it returns. Afterwards they check the answer and,
 * depending on the test, that no key is left over or that the screen is as it was. The open box is
 * gone by then, so its look is caught by a hook that runs when the console is read.
 */
#include "toolkit/yesno.h"

#include <gtest/gtest.h>

#include "services/keys.h"
#include "support/rig.h"
#include "textutil/strfuncs.h"
#include "toolkit/box.h"

namespace quendral {
namespace {

using test::Cells;
using test::Rig;

const char kQuestion[] = "Unable to access file(s) -- Try again?";

// Puts a painted screen and a box on rows 5 to 8 behind the question, so that a restore is
// compared with real contents and not with an empty screen. The copy in before must be taken last,
// after all the drawing. Tests that loop over cases use a new Rig for each instead, so that no key
// or colour carries over.
class YesTest : public ::testing::Test {
 protected:
  YesTest() {
    rig.ctx.screen.SETCOLOR("GB+/B,N/BG");
    PAINTSCREE(rig.ctx);
    MAKE_BOX(rig.ctx, 5, 16, 8, 62, 3);
    before = rig.screen.SAVESCREEN(0, 0, 24, 79);
  }
  Rig rig;
  std::string before;
};

TEST_F(YesTest, DrawsTheWorkedExampleAndRestoresTheScreen) {
  std::string seen;
  // Only the first read is kept: by then the box is drawn and no key has yet moved the bar.
  rig.console.OnRead([&] {
    if (seen.empty()) seen = rig.screen.SAVESCREEN(0, 0, 24, 79);
  });
  rig.console.Push(keys::kEnter);
  EXPECT_TRUE(YES(rig.ctx, kQuestion));
  EXPECT_EQ(rig.screen.SAVESCREEN(0, 0, 24, 79), before) << "screen restored cell for cell";

  // The saved screen is one string, so it is put back into a second Screen, where cells can be
  // read by row and column.
  Screen shown;
  shown.RESTSCREEN(0, 0, 24, 79, seen);
  EXPECT_EQ(shown.At(10, 19).ch, 201);
  EXPECT_EQ(shown.At(10, 60).ch, 187);
  EXPECT_EQ(shown.At(15, 19).ch, 200);
  EXPECT_EQ(shown.At(15, 60).ch, 188);
  // The question has 38 characters; with a blank on either side it fills columns 20 to 59, between
  // the frame's sides at 19 and 60.
  EXPECT_EQ(Cells(shown, 11, 20, 40), std::string(" ") + kQuestion + " ");
  EXPECT_EQ(shown.At(12, 20).ch, ' ');
  EXPECT_EQ(Cells(shown, 12, 21, 38), REPLICATE(CHR(196), 38));
  EXPECT_EQ(shown.At(12, 59).ch, ' ');
  EXPECT_EQ(Cells(shown, 13, 21, 38), "Yes" + SPACE(35));
  EXPECT_EQ(Cells(shown, 14, 21, 38), "No " + SPACE(35));
  EXPECT_EQ(shown.At(13, 21).attr, 0x30) << "bar starts on Yes in the enhanced colour";
  EXPECT_EQ(shown.At(14, 21).attr, 0x1B);
  // The shadow lies one row below the frame and one column to its right, and starts one cell in
  // from the frame's left side.
  for (int col = 20; col <= 61; ++col) EXPECT_EQ(shown.At(16, col).attr, 3) << col;
  for (int row = 11; row <= 16; ++row) EXPECT_EQ(shown.At(row, 61).attr, 3) << row;
}

TEST_F(YesTest, Keys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool def;
    bool expected;
  } cases[] = {
      {"Enter on default Yes", {keys::kEnter}, true, true},
      {"Enter on default No", {keys::kEnter}, false, false},
      {"Y while on No", {'Y'}, false, true},
      {"y while on No", {'y'}, false, true},
      {"n while on Yes", {'n'}, true, false},
      {"Esc on Yes", {keys::kEsc}, true, false},
      {"Down then Enter", {keys::kDown, keys::kEnter}, true, false},
      {"Ctrl-J then PgDn", {keys::kCtrlJ, keys::kPgDn}, true, false},
      {"Down twice then Up", {keys::kDown, keys::kDown, keys::kUp, keys::kCtrlW}, true, true},
      {"Up on Yes stays", {keys::kUp, keys::kEnter}, true, true},
      {"End then Home", {keys::kEnd, keys::kHome, keys::kPgUp}, true, true},
      {"Right then Enter", {keys::kRight, keys::kEnter}, true, false},
      {"Left from No", {keys::kLeft, keys::kEnter}, false, true},
      {"other keys ignored", {'x', keys::kF1, keys::kEnter}, false, false},
  };
  for (const Case& c : cases) {
    Rig fresh;
    fresh.ctx.screen.SETCOLOR("GB+/B,N/BG");
    for (int key : c.keys) fresh.console.Push(key);
    EXPECT_EQ(YES(fresh.ctx, kQuestion, 11, c.def), c.expected) << c.name;
    // A key left over would mean that YES had closed too early, for instance on a movement key
    // instead of the one after it.
    EXPECT_EQ(fresh.console.keys_left(), 0u) << c.name;
  }
}

// On a console that shows lines the question is a line of its own with
// "(Y/N)", answered by a line; the screen is left alone.
TEST_F(YesTest, AConsoleOfLinesAsksInLines) {
  const std::string asked = std::string(kQuestion) + " (Y/N)\n";
  struct Case {
    const char* name;
    const char* typed;
    bool def;
    bool expected;
    int times_asked;
  } cases[] = {
      {"y", "y\r", true, true, 1},
      {"Yes, with blanks before", "  Yes\r", false, true, 1},
      {"n", "n\r", true, false, 1},
      {"NO", "NO\r", true, false, 1},
      {"an empty line asks again", "\ry\r", true, true, 2},
      {"another answer asks again", "maybe\rx\rn\r", true, false, 3},
      {"backspace takes back a letter", "n\by\r", false, true, 1},
      {"the end of the input is No", "", true, false, 1},
  };
  for (const Case& c : cases) {
    Rig fresh;
    fresh.console.ShowLines();
    const std::string screen_before = fresh.screen.SAVESCREEN(0, 0, 24, 79);
    fresh.console.Type(c.typed);
    EXPECT_EQ(YES(fresh.ctx, kQuestion, 11, c.def), c.expected) << c.name;
    std::string wanted;
    for (int i = 0; i < c.times_asked; ++i) wanted += asked;
    // The transcript holds the question once for each line read, so a refused answer shows up as
    // one more copy.
    EXPECT_EQ(fresh.console.transcript(), wanted) << c.name;
    EXPECT_EQ(fresh.console.keys_left(), 0u) << c.name << ": the whole line is taken";
    EXPECT_EQ(fresh.screen.SAVESCREEN(0, 0, 24, 79), screen_before) << c.name;
  }
}

// The frame is four columns wider than the question and its left side is (80 - width) / 2, rounded
// down: 38 characters give 38 / 2 = 19, 39 give 37 / 2 = 18 and 40 give 36 / 2 = 18.
TEST_F(YesTest, OddLengthQuestionUsesIntegerColumn) {
  struct Case {
    int length;
    int left;
  } cases[] = {{40, 18}, {39, 18}, {38, 19}};
  for (const Case& c : cases) {
    Rig fresh;
    int frame_left = -1;
    fresh.console.OnRead([&] {
      for (int col = 0; col < kCols && frame_left < 0; ++col)
        if (fresh.screen.At(10, col).ch == 201) frame_left = col;
    });
    fresh.console.Push(keys::kEsc);
    EXPECT_FALSE(YES(fresh.ctx, std::string(static_cast<size_t>(c.length), 'q')));
    EXPECT_EQ(frame_left, c.left) << c.length << " characters";
  }
}

// One letter leaves three columns between the frame's sides, too few for a blank and "Yes". The
// answers then write over the frame, and the restore must still bring back every cell.
TEST_F(YesTest, ShortQuestionRunsPastTheFrame) {
  rig.console.Push(keys::kEnter);
  EXPECT_TRUE(YES(rig.ctx, "Q"));
  EXPECT_EQ(rig.screen.SAVESCREEN(0, 0, 24, 79), before);
}

}  // namespace
}  // namespace quendral
