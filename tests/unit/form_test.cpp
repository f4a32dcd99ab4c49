/*
 * Drives a form of input fields with queued keys and checks the edited strings, drawn cells,
 * colours and cursor. Get ties a string to a field placed after the text last written; Read then
 * edits the fields in the order they were added, until a key or the end of the input ends the
 * form. Keys must be queued first, since Read does not return in between. The OnRead hook runs
 * before a key is taken, so it sees the effect of the keys before it. Menus work alike: prompts
 * are added, then MenuTo takes keys and returns the choice.
 */
#include "services/form.h"

#include <gtest/gtest.h>

#include "services/keys.h"
#include "support/rig.h"

namespace quendral {
namespace {

using test::Cells;
using test::Rig;

// The labels are 30 and 20 characters long, so both end at column 47 (18 + 30 = 28 + 20 = 48) and
// both fields cover columns 49 to 60. With capacity 0 a field takes no more than the 12 characters
// its string already has.
struct FormRig : Rig {
  explicit FormRig(size_t capacity = 0) {
    ctx.screen.SETCOLOR("GB+/B,N/BG");
    ctx.form.SetStatusIndicators(false);
    ctx.screen.Write(6, 18, "BBS System's ALLFILE filename:");
    ctx.form.Get(first, "@!", capacity);
    ctx.screen.Write(7, 28, "Your files filename:");
    ctx.form.Get(second, "@!", capacity);
  }
  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) console.Push(key);
  }
  // Members are initialised before the constructor's body runs, so Get can bind these strings
  // there. Their 12 blanks give the field its width on the screen.
  std::string first = std::string(12, ' ');
  std::string second = std::string(12, ' ');
};

TEST(FormRead, FieldsStandOneColumnAfterTheirLabels) {
  FormRig rig;
  rig.console.Type("ab\r");
  rig.console.Type("c\r");
  int row = -1, col = -1;
  Attribute attr = 0, other_attr = 0;
  // The guard on row keeps the first read alone, when the form is drawn but no key has been taken;
  // later reads would show the second field as the current one.
  rig.console.OnRead([&] {
    if (row < 0) {
      row = rig.screen.cursor_row();
      col = rig.screen.cursor_col();
      attr = rig.screen.At(6, 49).attr;
      other_attr = rig.screen.At(7, 60).attr;
    }
  });
  rig.ctx.form.Read();
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 49);
  // An attribute has the background in its high four bits and the foreground in its low four: N/BG
  // is 0x30, N/W is 0x70, and GB+/B is 0x1B, where the + adds 8 to the foreground's 3.
  EXPECT_EQ(attr, 0x30) << "the current field is in the enhanced colour";
  EXPECT_EQ(other_attr, 0x70) << "a field not yet edited is in the unselected colour, N/W";
  EXPECT_EQ(Cells(rig.screen, 6, 49, 12), "AB          ");
  EXPECT_EQ(Cells(rig.screen, 7, 49, 12), "C           ");
  EXPECT_EQ(rig.screen.At(6, 60).attr, 0x70) << "a field left behind is in the unselected colour";
  EXPECT_EQ(rig.screen.At(7, 49).attr, 0x70);
  EXPECT_EQ(rig.screen.At(6, 47).attr, 0x1B) << "the label stays in the standard colour";
  EXPECT_EQ(rig.ctx.form.pending_fields(), 0u);
}

// Typing overwrites until Ins is pressed, and End goes to the cell after the last character that
// is not blank. In a field without spare capacity the 13th letter lands in the next field. An
// Enter straight after the 12th does not skip that field: in the case with 'b', Enter, 'c', the
// 'c' still goes into the second string.
TEST(FormRead, EditingKeys) {
  using namespace keys;
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* first;
    const char* second;
  } cases[] = {
      {"upper-cases letters", {'a', 'l', 'l', '.', 'z', kEnter, kEnter}, "ALL.Z", ""},
      {"backspace deletes left", {'a', 'b', 'c', kBackspace, 'x', kEnter, kEnter}, "ABX", ""},
      {"backspace at start does nothing", {kBackspace, 'a', kEnter, kEnter}, "A", ""},
      {"del at the cursor", {'a', 'b', 'c', kHome, kDel, kEnter, kEnter}, "BC", ""},
      {"left then overwrite", {'a', 'b', kLeft, 'x', kEnter, kEnter}, "AX", ""},
      {"home then overwrite", {'a', 'b', 'c', kHome, 'z', kEnter, kEnter}, "ZBC", ""},
      {"ins toggles insert", {'a', 'c', kLeft, kIns, 'b', kEnter, kEnter}, "ABC", ""},
      {"end goes past the text", {'a', 'b', kHome, kEnd, 'c', kEnter, kEnter}, "ABC", ""},
      {"right stops at the last cell", {kRight, 'q', kEnter, kEnter}, " Q", ""},
      {"down and up move between fields", {kDown, 'm', kUp, 'b', kCtrlW}, "B", "M"},
      {"up on the first field stays", {kUp, 'x', kEnter, 'y', kEnter}, "X", "Y"},
      {"full field moves on",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', 'c', kEnter},
       "1234567890AB",
       "C"},
      {"enter right after a full field confirms it",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', kEnter, 'c', kEnter},
       "1234567890AB",
       "C"},
      {"a second enter after a full field moves on",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', kEnter, kEnter},
       "1234567890AB",
       ""},
      {"pgdn ends the form", {'a', kPgDn}, "A", ""},
      {"esc ends the form", {'a', kEsc}, "A", ""},
      {"enter on both ends the form", {kEnter, kEnter}, "", ""},
      {"control keys are not typed", {kF1, 2, 'a', kEnter, kEnter}, "A", ""},
  };
  for (const Case& c : cases) {
    FormRig rig;
    for (int key : c.keys) rig.console.Push(key);
    rig.ctx.form.Read();
    // The bound strings keep their blanks, so the short expected texts are padded to the 12
    // characters of the field.
    std::string first = c.first, second = c.second;
    first.resize(12, ' ');
    second.resize(12, ' ');
    EXPECT_EQ(rig.first, first) << c.name;
    EXPECT_EQ(rig.second, second) << c.name;
    // A key left over would mean that the form ended sooner than the case expects.
    EXPECT_EQ(rig.console.keys_left(), 0u) << c.name;
  }
}

// R+/G is 0x2C: green 2 behind, red 4 plus 8 in front. The test above names four items fewer and
// gets N/W for unselected fields instead.
TEST(FormRead, UnselectedColourIsTheColourStringsFifthItem) {
  Rig rig;
  rig.screen.SETCOLOR("GB+/B,N/BG,N,N,R+/G");
  std::string first = "    ", second = "    ";
  rig.screen.Write(6, 18, "First:");
  rig.ctx.form.Get(first, "@!");
  rig.screen.Write(7, 18, "Second:");
  rig.ctx.form.Get(second, "@!");
  std::vector<Attribute> seen;
  // "Second:" covers columns 18 to 24, so its field begins at 26. The three reads come before
  // Enter, before Up and before Esc, which is when the second field is untouched, current and left
  // again.
  rig.console.OnRead([&] { seen.push_back(rig.screen.At(7, 26).attr); });
  for (int key : {keys::kEnter, keys::kUp, keys::kEsc}) rig.console.Push(key);
  rig.ctx.form.Read();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], 0x2C) << "not yet edited";
  EXPECT_EQ(seen[1], 0x30) << "current: enhanced";
  EXPECT_EQ(seen[2], 0x2C) << "left again";
}

// Fields that take more than their 12 cells: the window follows the cursor
// and typing never spills into the next field.
TEST(FormRead, LongNamesScrollInTheirField) {
  using namespace keys;
  const std::string long_name = "EXAMPLES/ALLFILES.TXT";  // 21 bytes
  // With 21 characters typed the cursor is at offset 21 and the window starts at 21 - 12 = 9, just
  // past "EXAMPLES/", so the cursor's column is 49 + 21 - 9 = 61. Moves that stay in view leave
  // that start alone: four Backspaces give 49 + 17 - 9 = 57, and twelve Lefts bring the cursor to
  // offset 9, column 49.
  struct Case {
    const char* name;
    std::vector<int> keys;  // after typing the long name in the first field
    const char* shown;      // the first field's 12 cells at the last read
    int cursor_col;
    const char* first;
    const char* second;
  } cases[] = {
      {"the window ends at the text, the cursor after it",
       {},
       "ALLFILES.TXT",
       61,
       "EXAMPLES/ALLFILES.TXT",
       ""},
      {"home shows the start", {kHome}, "EXAMPLES/ALL", 49, "EXAMPLES/ALLFILES.TXT", ""},
      {"home then end", {kHome, kEnd}, "ALLFILES.TXT", 61, "EXAMPLES/ALLFILES.TXT", ""},
      {"left stays in view",
       {kHome, kRight, kRight, kLeft},
       "EXAMPLES/ALL",
       50,
       "EXAMPLES/ALLFILES.TXT",
       ""},
      {"right stops after the text",
       {kRight, kRight},
       "ALLFILES.TXT",
       61,
       "EXAMPLES/ALLFILES.TXT",
       ""},
      {"scrolls back left past the window's start",
       {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft},
       "ALLFILES.TXT",
       49,
       "EXAMPLES/ALLFILES.TXT",
       ""},
      {"backspace at the end keeps the window",
       {kBackspace, kBackspace, kBackspace, kBackspace},
       "ALLFILES    ",
       57,
       "EXAMPLES/ALLFILES",
       ""},
      {"insert in the middle",
       {kHome, kIns, 'x'},
       "XEXAMPLES/AL",
       50,
       "XEXAMPLES/ALLFILES.TXT",
       ""},
      {"del in the middle", {kHome, kDel}, "XAMPLES/ALLF", 49, "XAMPLES/ALLFILES.TXT", ""},
      {"enter moves on; the next field is empty", {kEnter}, "", 0, "EXAMPLES/ALLFILES.TXT", ""},
  };
  for (const Case& c : cases) {
    FormRig rig(4096);
    rig.console.Type(long_name);
    for (int key : c.keys) rig.console.Push(key);
    std::string shown;
    int col = -1;
    // Reads in the second field, on row 7, are skipped, so these values stay those of the last
    // read in the first field.
    rig.console.OnRead([&] {
      if (rig.screen.cursor_row() != 6) return;
      shown = Cells(rig.screen, 6, 49, 12);
      col = rig.screen.cursor_col();
    });
    // Ctrl-W is queued last, so the read that fetches it sees the window after the case's own
    // keys. It then ends the form without changing the text.
    rig.console.Push(kCtrlW);
    rig.ctx.form.Read();
    // An empty shown marks the case whose Enter leaves the first field, where the last view of
    // that field is not what is tested.
    if (*c.shown) {
      EXPECT_EQ(shown, c.shown) << c.name;
      EXPECT_EQ(col, c.cursor_col) << c.name;
    }
    std::string first = c.first, second = c.second;
    // A long name is stored at its own length; just a shorter one is filled up to 12 with blanks.
    first.resize(std::max<size_t>(first.size(), 12), ' ');
    second.resize(12, ' ');
    EXPECT_EQ(rig.first, first) << c.name;
    EXPECT_EQ(rig.second, second) << c.name;
    // Whatever the window showed during editing, a field that is no longer edited is drawn from
    // its first character.
    EXPECT_EQ(Cells(rig.screen, 6, 49, 12), first.substr(0, 12)) << c.name << ": shows its start";
  }
}

// A name that fills the 12 cells is seen whole, the cursor in the cell
// after the field (column 61, inside the box); only a 13th character
// scrolls the window, by one, and so on up to the field's capacity.
TEST(FormRead, ANameThatFillsTheFieldStaysWholeInView) {
  using namespace keys;
  // The alphabet repeats, so a window that is off by one shows different letters. The last 12
  // start at offset 4084, and 4084 % 26 is 2, so tail runs from C to N.
  std::string longest;
  for (int i = 0; i < 4096; ++i) longest += static_cast<char>('A' + i % 26);
  const std::string tail = longest.substr(4096 - 12);
  // Home followed by twelve Rights puts the cursor at offset 12. With 12 letters that is the end
  // of the text, and the cursor may stand after the field at column 61. With 13 it is on a letter
  // that must be visible, so the window moves by one and the column is 49 + 12 - 1 = 60.
  std::vector<int> twelve_rights(12, kRight);
  twelve_rights.insert(twelve_rights.begin(), kHome);
  struct Case {
    const char* name;
    size_t typed;           // letters typed from `longest`, in lower case
    std::vector<int> keys;  // then these
    std::string shown;      // the field's 12 cells at the last read
    int cursor_col;
  } cases[] = {
      {"12 typed", 12, {}, "ABCDEFGHIJKL", 61},
      {"12, left", 12, {kLeft}, "ABCDEFGHIJKL", 60},
      {"12, home", 12, {kHome}, "ABCDEFGHIJKL", 49},
      {"12, home, end", 12, {kHome, kEnd}, "ABCDEFGHIJKL", 61},
      {"12, home, right to the end", 12, twelve_rights, "ABCDEFGHIJKL", 61},
      {"13 typed", 13, {}, "BCDEFGHIJKLM", 61},
      {"13, left", 13, {kLeft}, "BCDEFGHIJKLM", 60},
      {"13, home", 13, {kHome}, "ABCDEFGHIJKL", 49},
      {"13, home, end", 13, {kHome, kEnd}, "BCDEFGHIJKLM", 61},
      {"13, home, right onto the 13th", 13, twelve_rights, "BCDEFGHIJKLM", 60},
      {"4096 typed", 4096, {}, tail, 61},
      {"4096 and one more", 4096, {'x'}, tail, 61},
      {"4096, left", 4096, {kLeft}, tail, 60},
      {"4096, home", 4096, {kHome}, "ABCDEFGHIJKL", 49},
      {"4096, home, end", 4096, {kHome, kEnd}, tail, 61},
  };
  for (const Case& c : cases) {
    FormRig rig(4096);
    std::string typed = longest.substr(0, c.typed);
    // Typed in lower case, the name equals the upper-case text again through the "@!" picture
    // alone.
    for (char& ch : typed) ch = static_cast<char>(ch - 'A' + 'a');
    rig.console.Type(typed);
    for (int key : c.keys) rig.console.Push(key);
    std::string shown;
    int col = -1;
    rig.console.OnRead([&] {
      if (rig.screen.cursor_row() != 6) return;
      shown = Cells(rig.screen, 6, 49, 12);
      col = rig.screen.cursor_col();
    });
    rig.console.Push(kCtrlW);
    rig.ctx.form.Read();
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(col, c.cursor_col) << c.name;
    std::string wanted = longest.substr(0, c.typed);
    wanted.resize(std::max<size_t>(c.typed, 12), ' ');
    EXPECT_EQ(rig.first, wanted) << c.name << ": the name as typed, no more";
  }
}

// With capacity 16 the letters q to z are dropped and the cursor stays in the field until Enter.
// This differs from a field with capacity 0, where a letter too many goes on into the next field.
TEST(FormRead, ALongFieldShowsItsStartOnceLeftAndTakesNoMoreThanItsCapacity) {
  FormRig rig(16);
  rig.console.Type("abcdefghijklmnopqrstuvwxyz\r");
  rig.console.Type("my\r");
  rig.ctx.form.Read();
  EXPECT_EQ(rig.first, "ABCDEFGHIJKLMNOP") << "typing past the capacity is refused, not spilled";
  EXPECT_EQ(rig.second, "MY          ");
  EXPECT_EQ(Cells(rig.screen, 6, 49, 12), "ABCDEFGHIJKL");
  EXPECT_EQ(rig.console.keys_left(), 0u);
}

TEST(FormRead, InsertModeShowsTheInsertCursorUntilTheFormEnds) {
  FormRig rig;
  std::vector<CursorShape> seen;
  rig.console.OnRead([&] { seen.push_back(rig.screen.cursor_shape()); });
  rig.Keys({'a', keys::kIns, 'b', keys::kIns, keys::kIns, keys::kEnter});
  rig.ctx.form.Read();
  // Six keys give seven shapes, because after Enter the second field asks for another key and
  // finds the input at its end. That seventh shape also shows that insert mode carries over from
  // one field to the next.
  const std::vector<CursorShape> wanted = {
      CursorShape::kNormal, CursorShape::kNormal, CursorShape::kInsert, CursorShape::kInsert,
      CursorShape::kNormal, CursorShape::kInsert, CursorShape::kInsert};
  EXPECT_EQ(seen, wanted);
  EXPECT_EQ(rig.screen.cursor_shape(), CursorShape::kNormal) << "back once the form ends";
}

TEST(FormRead, StatusIndicatorsOffLeaveRowZeroAlone) {
  for (bool on : {false, true}) {
    FormRig rig;
    rig.ctx.form.SetStatusIndicators(on);
    const std::string row0 = rig.screen.RowText(0);
    std::string seen;
    // The hook's last value is from the second field with Ins still on, so an indicator has had
    // its chance to appear. Row 0 is compared as it stood during the form, not after it.
    rig.console.OnRead([&] { seen = rig.screen.RowText(0); });
    rig.Keys({keys::kIns, 'a', keys::kEnter, keys::kEnter});
    rig.ctx.form.Read();
    if (on)
      EXPECT_NE(seen, row0);
    else
      EXPECT_EQ(seen, row0);
  }
}

// A set key runs its action wherever the cursor is, changes no field and
// keeps the form going; taken back, it is an ordinary key again (ignored).
TEST(FormRead, SetKeyCallsItsActionAndEditsNothing) {
  FormRig rig;
  int calls = 0;
  std::vector<int> cursor_cols;
  // After 'a' the cursor is at column 50, and in the untouched second field it is at 49. The
  // action draws on row 24, yet the 'b' that follows still lands right after the A, so the form
  // puts its cursor back.
  rig.ctx.form.SetKey(keys::FunctionKey(2), [&] {
    ++calls;
    cursor_cols.push_back(rig.screen.cursor_col());
    rig.screen.Write(24, 0, "drawn");
  });
  rig.Keys({'a', keys::FunctionKey(2), 'b', keys::kEnter, keys::FunctionKey(2), 'c', keys::kEnter});
  EXPECT_EQ(rig.ctx.form.Read(), keys::kEnter);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(cursor_cols, (std::vector<int>{50, 49}));
  EXPECT_EQ(rig.first, "AB          ");
  EXPECT_EQ(rig.second, "C           ");
  EXPECT_EQ(Cells(rig.screen, 24, 0, 5), "drawn");

  FormRig taken_back;
  taken_back.ctx.form.SetKey(keys::FunctionKey(2), [&] { ++calls; });
  // An empty action takes the key back. The count stays at 2 from the first form, which shows that
  // the earlier action was not run.
  taken_back.ctx.form.SetKey(keys::FunctionKey(2), {});
  taken_back.Keys({keys::FunctionKey(2), 'x', keys::kEnter, keys::kEnter});
  taken_back.ctx.form.Read();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(taken_back.first, "X           ");
}

// On a console that shows lines each field is asked for with its label and
// takes the line typed, with the field's picture and capacity.
TEST(FormRead, AConsoleOfLinesAsksEachFieldWithItsLabel) {
  // The capacity of 24 keeps A to X; y and z are dropped as they come, so a Backspace after them
  // removes the X. Esc or the end of the input discards the line being typed but keeps the fields
  // already entered: "one" stays while "tw" is lost. After Esc the second label is not asked. The
  // DEL case is split into two literals because \x7f followed by c would be read as one longer hex
  // escape.
  struct Case {
    const char* name;
    const char* typed;
    const char* first;
    const char* second;
    const char* transcript;
    int last_key;
  } cases[] = {
      {"two names, upper-cased", "allfiles.txt\rMy.Lst\r", "ALLFILES.TXT", "MY.LST",
       "First: Second: ", keys::kEnter},
      {"a long name", "examples/allfiles.txt\r\r", "EXAMPLES/ALLFILES.TXT", "",
       "First: Second: ", keys::kEnter},
      {"past the capacity", "abcdefghijklmnopqrstuvwxyz\r\r", "ABCDEFGHIJKLMNOPQRSTUVWX", "",
       "First: Second: ", keys::kEnter},
      {"backspace and keys that type nothing", "ab\bc\x01\rx\r", "AC", "X",
       "First: Second: ", keys::kEnter},
      {"past the capacity, then Backspace: the last kept goes", "abcdefghijklmnopqrstuvwxyz\b\r\r",
       "ABCDEFGHIJKLMNOPQRSTUVW", "", "First: Second: ", keys::kEnter},
      {"DEL takes back as Backspace does",
       "ab\x7f"
       "c\r\r",
       "AC", "", "First: Second: ", keys::kEnter},
      {"esc ends the form", "a\x1b", "", "", "First: ", keys::kEsc},
      {"the end of input in the second field", "one\rtw", "ONE", "", "First: Second: ", keys::kEsc},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.console.ShowLines();
    std::string first(12, ' '), second(12, ' ');
    // Label hands its text to the form, which repeats it as the question, followed by a blank; it
    // is drawn at its screen position as well.
    rig.ctx.form.Label(6, 18, "First:");
    rig.ctx.form.Get(first, "@!", 24);
    rig.ctx.form.Label(7, 18, "Second:");
    rig.ctx.form.Get(second, "@!", 24);
    rig.console.Type(c.typed);
    EXPECT_EQ(rig.ctx.form.Read(), c.last_key) << c.name;
    std::string want_first = c.first, want_second = c.second;
    want_first.resize(std::max<size_t>(want_first.size(), 12), ' ');
    want_second.resize(12, ' ');
    EXPECT_EQ(first, want_first) << c.name;
    EXPECT_EQ(second, want_second) << c.name;
    EXPECT_EQ(rig.console.transcript(), c.transcript) << c.name;
    EXPECT_EQ(rig.ctx.form.pending_fields(), 0u) << c.name;
    EXPECT_EQ(Cells(rig.screen, 6, 18, 6), "First:") << c.name << ": the label is drawn too";
  }
}

// Choices count from 1 in the order the prompts were added, so 'b' gives 2 for "Banana" although
// "Berry" begins alike, and no Enter is needed. MenuTo uses up the prompts, which is why they are
// added again before the next call. Esc gives 0, a value that no prompt can have.
TEST(MenuChoice, LetterPicksFirstMatchingPrompt) {
  Rig rig;
  rig.ctx.form.Prompt(1, 1, "  apple");
  rig.ctx.form.Prompt(2, 1, "Banana");
  rig.ctx.form.Prompt(3, 1, "Berry");
  rig.console.Push('b');
  EXPECT_EQ(rig.ctx.form.MenuTo(0), 2);
  EXPECT_EQ(rig.ctx.form.pending_prompts(), 0u);
  rig.ctx.form.Prompt(1, 1, "  apple");
  rig.console.Push('A');
  EXPECT_EQ(rig.ctx.form.MenuTo(0), 1) << "leading blanks are skipped, case ignored";
  rig.ctx.form.Prompt(1, 1, "x");
  rig.console.Push('q');
  rig.console.Push(keys::kEsc);
  EXPECT_EQ(rig.ctx.form.MenuTo(1), 0) << "a letter that begins no prompt does nothing";
}

}  // namespace
}  // namespace quendral
