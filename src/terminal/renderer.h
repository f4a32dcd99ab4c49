// Draws the screen model on an ANSI terminal: compares the model with the
// frame the terminal shows and produces the bytes that bring it up to date.
//
// Only changed cells are sent; the cursor is moved only where the next
// change is not next to the last, and the colours are set only where the
// attribute changes. Every cell is drawn as a character, blanks included,
// so that a background colour never depends on how a terminal erases.
// The screen is drawn at the top left of the terminal. The insert cursor
// is shown as a bar (DECSCUSR 6), the normal one in the terminal's own
// shape (DECSCUSR 0), which is set only after a bar was shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/screen.h"

namespace quendral {

class Renderer {
 public:
  struct Options {
    bool utf8 = true;   // false: plain ASCII stand-ins for the code page
    bool color = true;  // false: bold, reverse and blink only
  };

  Renderer() : Renderer(Options{}) {}
  explicit Renderer(Options options) : options_(options) {}

  // The bytes that turn the terminal's picture into `screen`, drawing its
  // first `rows` rows (fewer on a short terminal). The first frame, and the
  // first after Invalidate, draws every cell.
  std::string Frame(const Screen& screen, int rows);
  // What the terminal shows is no longer known: the next frame is drawn whole.
  void Invalidate() { known_ = false; }
  // True while the terminal shows the cursor in a shape of the renderer's.
  bool cursor_shaped() const { return shape_ != CursorShape::kNormal; }

  // The SGR sequence for an attribute, e.g. "\x1b[0;96;44m" for bright cyan on blue.
  std::string Sgr(Attribute attr) const;
  // The text a cell's character is drawn as.
  void AppendGlyph(std::string& out, uint8_t ch) const;

 private:
  void MoveTo(std::string& out, int row, int col);
  void DrawCell(std::string& out, int row, int col, const Cell& cell);

  Options options_;
  bool known_ = false;  // shown_ and the cursor state below match the terminal
  std::array<Cell, kRows * kCols> shown_{};
  int shown_rows_ = 0;
  Attribute sgr_ = 0;  // the attribute the terminal draws with now
  bool sgr_known_ = false;
  int at_row_ = -1;  // where the terminal's cursor is; -1: unknown
  int at_col_ = -1;
  bool cursor_shown_ = false;
  CursorShape shape_ = CursorShape::kNormal;  // the shape the terminal shows
};

}  // namespace quendral
