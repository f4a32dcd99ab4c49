/*
 * Draws text, boxes and saved rectangles into an array of character and attribute cells held in
 * memory. Drawing positions come in as doubles and are cut to whole numbers and clipped to the
 * screen before a cell is touched, so the indexing needs no range test of its own. Text and boxes
 * take the standard colour that SETCOLOR last set. Drawing and cursor methods finish with
 * Changed(), which raises the revision and tells the observer, or holds the news back while a
 * batch is open.
 */
#include "services/screen.h"

#include <algorithm>
#include <cmath>

namespace quendral {

namespace {

// A NaN or infinity counts as 0, and the clamp comes before the cast because converting a double
// beyond the range of int is undefined. Fractions go towards zero: 24.9 gives 24 and -0.5 gives 0.
int Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -1e6, 1e6));
}

int ClipRow(double v) { return std::clamp(Whole(v), 0, kRows - 1); }
int ClipCol(double v) { return std::clamp(Whole(v), 0, kCols - 1); }

}  // namespace

Screen::Screen() = default;

std::string Screen::SETCOLOR(std::string_view s) {
  std::string old = colours_.ToString();
  colours_.Apply(s);
  return old;
}

void Screen::Write(double row, double col, std::string_view text) {
  WriteAttr(row, col, text, colours_.Get(kStandard));
}

void Screen::WriteAttr(double row, double col, std::string_view text, Attribute attr) {
  int r = std::min(std::max(Whole(row), 0), kRows - 1);
  int c = std::clamp(Whole(col), 0, kCols - 1);
  // Row by row, so that the inner loop has no wrap test: progress bars
  // write whole rows after every record.
  while (!text.empty()) {
    // One pass fills at most to the end of the row: five characters at row 24, column 78 put two
    // there and three on row 0, and leave the cursor at column 3. Empty text still moves the
    // cursor.
    const size_t n = std::min(text.size(), static_cast<size_t>(kCols - c));
    Cell* cell = &cells_[Index(r, c)];
    for (size_t i = 0; i < n; ++i) cell[i] = {static_cast<uint8_t>(text[i]), attr};
    text.remove_prefix(n);
    c += static_cast<int>(n);
    if (c == kCols) {
      c = 0;
      r = (r + 1) % kRows;
    }
  }
  cursor_row_ = r;
  cursor_col_ = c;
  Changed();
}

void Screen::Box(double t, double l, double b, double r, std::string_view frame) {
  int top = ClipRow(t), left = ClipCol(l), bottom = ClipRow(b), right = ClipCol(r);
  if (bottom < top || right < left || frame.size() < 8) return;
  const Attribute attr = colours_.Get(kStandard);
  auto frame_char = [&](size_t i) { return static_cast<uint8_t>(frame[i]); };
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const bool is_top = row == top, is_bottom = row == bottom;
      const bool is_left = col == left, is_right = col == right;
      size_t index;
      // Corners are tested before edges and the top before the bottom, so a box one row high takes
      // just characters 0, 1 and 2 of the frame.
      if (is_top && is_left)
        index = 0;
      else if (is_top && is_right)
        index = 2;
      else if (is_bottom && is_right)
        index = 4;
      else if (is_bottom && is_left)
        index = 6;
      else if (is_top)
        index = 1;
      else if (is_right)
        index = 3;
      else if (is_bottom)
        index = 5;
      else if (is_left)
        index = 7;
      else if (frame.size() > 8)
        index = 8;
      else
        continue;
      Put(row, col, frame_char(index), attr);
    }
  }
  cursor_row_ = top;
  cursor_col_ = left;
  Changed();
}

void Screen::LineBox(double t, double l, double b, double r) {
  // Box would put corner characters into a single column; the bare line is drawn here instead, and
  // the cursor stays where it was.
  if (ClipCol(l) == ClipCol(r)) {
    int top = ClipRow(t), bottom = ClipRow(b), col = ClipCol(l);
    for (int row = top; row <= bottom; ++row) Put(row, col, 179, colours_.Get(kStandard));
    Changed();
    return;
  }
  static const char kSingle[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
  Box(t, l, b, r, std::string_view(kSingle, 8));
}

// The full screen gives 25 * 80 * 2 = 4000 bytes. The string holds no size, so RESTSCREEN needs a
// rectangle of the same shape.
std::string Screen::SAVESCREEN(double t, double l, double b, double r) const {
  int top = ClipRow(t), left = ClipCol(l), bottom = ClipRow(b), right = ClipCol(r);
  std::string s;
  if (bottom < top || right < left) return s;
  s.reserve(static_cast<size_t>((bottom - top + 1) * (right - left + 1) * 2));
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      const Cell& cell = At(row, col);
      s += static_cast<char>(cell.ch);
      s += static_cast<char>(cell.attr);
    }
  return s;
}

void Screen::RESTSCREEN(double t, double l, double b, double r, std::string_view s) {
  int top = ClipRow(t), left = ClipCol(l), bottom = ClipRow(b), right = ClipCol(r);
  if (bottom < top || right < left) return;
  size_t pos = 0;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      // A string that ends early leaves the remaining cells as they are, and an odd last byte is
      // not used.
      if (pos + 2 > s.size()) {
        Changed();
        return;
      }
      Put(row, col, static_cast<uint8_t>(s[pos]), static_cast<Attribute>(s[pos + 1]));
      pos += 2;
    }
  Changed();
}

void Screen::Clear() {
  cells_.fill({255, colours_.Get(kStandard)});
  cursor_row_ = 0;
  cursor_col_ = 0;
  Changed();
}

void Screen::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kRows - 1);
  cursor_col_ = std::clamp(col, 0, kCols - 1);
  Changed();
}

void Screen::SetCursorVisible(bool on) {
  cursor_visible_ = on;
  Changed();
}

void Screen::SetCursorShape(CursorShape shape) {
  if (shape == cursor_shape_) return;
  cursor_shape_ = shape;
  Changed();
}

std::string Screen::RowText(int row) const {
  std::string s;
  for (int col = 0; col < kCols; ++col) s += static_cast<char>(At(row, col).ch);
  return s;
}

}  // namespace quendral
