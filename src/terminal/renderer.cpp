/*
 * Turns the screen model into one string of escape sequences and characters; writing it out is
 * left to the caller. Frame compares the cells with the copy in shown_, and DrawCell sends a
 * changed one by way of MoveTo, Sgr and AppendGlyph, then records it. The remembered position,
 * attribute and cursor state let later calls leave out what the terminal already has. So every
 * returned string must reach the terminal, in order.
 */
#include "terminal/renderer.h"

#include <algorithm>

#include "terminal/modes.h"
#include "textutil/cp437.h"

namespace quendral {

namespace {

constexpr std::string_view kHideCursor = SetString(DisplayMode::kCursorHidden);
constexpr std::string_view kShowCursor = UndoString(DisplayMode::kCursorHidden);
constexpr std::string_view kBarCursor = SetString(DisplayMode::kCursorShaped);
constexpr std::string_view kOwnCursor = UndoString(DisplayMode::kCursorShaped);

// The attribute's colour numbers run blue, green, red from bit 0; ANSI's
// run red, green, blue: swap bits 0 and 2.
int AnsiColour(int hardware) {
  // Blue, 1, becomes 4; green with red, 6, becomes 2 | 1 = 3.
  return ((hardware & 1) << 2) | (hardware & 2) | ((hardware & 4) >> 2);
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

std::string Renderer::Sgr(Attribute attr) const {
  const int fg = attr & 0x07;
  const bool bright = (attr & 0x08) != 0;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  // The leading 0 clears the previous attribute, so bright or blink cannot carry over to the next
  // cell.
  std::string s = "\x1b[0";
  if (options_.color) {
    s += ';';
    AppendNumber(s, (bright ? 90 : 30) + AnsiColour(fg));
    s += ';';
    AppendNumber(s, 40 + AnsiColour(bg));
  } else {
    if (bright) s += ";1";
    if (bg != 0) s += ";7";
  }
  if (blink) s += ";5";
  s += 'm';
  return s;
}

void Renderer::AppendGlyph(std::string& out, uint8_t ch) const {
  if (options_.utf8)
    AppendUtf8(out, Cp437ToUnicode(ch));
  else
    out += Cp437ToAscii(ch);
}

std::string Renderer::Frame(const Screen& screen, int rows) {
  rows = std::clamp(rows, 0, kRows);
  // Rows at or past shown_rows_ may hold cells of an older frame, so a changed row count redraws
  // everything.
  const bool whole = !known_ || rows != shown_rows_;
  std::string out;
  if (!known_) {
    sgr_known_ = false;
    at_row_ = -1;
    out += kHideCursor;
    cursor_shown_ = false;
  }
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = screen.At(row, col);
      if (!whole && cell == shown_[static_cast<size_t>(row * kCols + col)]) continue;
      if (cursor_shown_) {
        // A cursor left visible would flicker across the changes.
        out += kHideCursor;
        cursor_shown_ = false;
      }
      DrawCell(out, row, col, cell);
    }
  }
  known_ = true;
  shown_rows_ = rows;
  const bool want_cursor = screen.cursor_visible() && screen.cursor_row() < rows;
  if (want_cursor) {
    MoveTo(out, screen.cursor_row(), screen.cursor_col());
    if (!cursor_shown_) out += kShowCursor;
  } else if (cursor_shown_) {
    // Reached only when no cell was drawn, as drawing one has already hidden the cursor.
    out += kHideCursor;
  }
  cursor_shown_ = want_cursor;
  const CursorShape shape = screen.cursor_shape();
  // A whole redraw sends the bar again even if shape_ already has it; the normal shape is sent
  // only to replace another.
  if (shape != shape_ || (whole && shape != CursorShape::kNormal)) {
    out += shape == CursorShape::kInsert ? kBarCursor : kOwnCursor;
    shape_ = shape;
  }
  return out;
}

void Renderer::MoveTo(std::string& out, int row, int col) {
  // An at_row_ of -1 matches no row, which forces the move.
  if (row == at_row_ && col == at_col_) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
  at_row_ = row;
  at_col_ = col;
}

void Renderer::DrawCell(std::string& out, int row, int col, const Cell& cell) {
  MoveTo(out, row, col);
  if (!sgr_known_ || cell.attr != sgr_) {
    out += Sgr(cell.attr);
    sgr_ = cell.attr;
    sgr_known_ = true;
  }
  AppendGlyph(out, cell.ch);
  shown_[static_cast<size_t>(row * kCols + col)] = cell;
  // Past the last column terminals differ (some wait to wrap, some do not):
  // the next cell is always reached by an explicit move.
  if (++at_col_ == kCols) at_row_ = -1;
}

}  // namespace quendral
