// The in-memory text screen: 25 rows by 80 columns of cells, each a code
// page 437 character and an attribute byte. It knows nothing of terminals;
// a renderer observes it and draws it somewhere.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/colour.h"

namespace quendral {

constexpr int kRows = 25;
constexpr int kCols = 80;

enum class CursorShape { kNormal, kInsert };  // kInsert: a bar, for insert mode

struct Cell {
  uint8_t ch = ' ';
  Attribute attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Told after every change of the screen, so a renderer can draw at its own pace.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void ScreenChanged() = 0;
};

class Screen {
 public:
  Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Colour string handling: applies `s` and returns the previous five items.
  std::string SETCOLOR(std::string_view s);
  std::string SETCOLOR() const { return colours_.ToString(); }
  const ColourSet& colours() const { return colours_; }

  // Positioned output in the standard colour. Fractions are dropped, a row
  // past 24 is 24, text wraps to the next row and from row 24 to row 0; the
  // screen never scrolls. The output position moves behind the text.
  void Write(double row, double col, std::string_view text);
  void WriteAttr(double row, double col, std::string_view text, Attribute attr);

  // Box over (t,l)-(b,r) from a frame string: eight frame characters
  // clockwise from the top-left corner, then the fill (a missing fill
  // leaves the interior alone).
  void Box(double t, double l, double b, double r, std::string_view frame);
  // Single-line frame; one column wide it is a column of CHR(179).
  void LineBox(double t, double l, double b, double r);

  // Rectangle as a screen string (character, attribute per cell, row by
  // row). Both clip: a row past 24 is 24, a column past 79 is 79.
  std::string SAVESCREEN(double t, double l, double b, double r) const;
  void RESTSCREEN(double t, double l, double b, double r, std::string_view s);

  // Every cell becomes character 255 in the standard colour.
  void Clear();

  // Cursor: where the next output goes, and whether it is shown.
  void SetCursor(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  void SetCursorVisible(bool on);
  bool cursor_visible() const { return cursor_visible_; }
  void SetCursorShape(CursorShape shape);
  CursorShape cursor_shape() const { return cursor_shape_; }

  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  // The characters of one row as bytes, for tests and the plain-text dump.
  std::string RowText(int row) const;

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }
  // While a Batch lives the observer is not told of changes; it hears of
  // them once when the outermost Batch ends, so that no frame shows half of
  // an update (a bar ahead of its number).
  class Batch {
   public:
    explicit Batch(Screen& screen) : screen_(screen) { ++screen_.batch_depth_; }
    ~Batch() {
      if (--screen_.batch_depth_ == 0 && screen_.held_change_) {
        screen_.held_change_ = false;
        if (screen_.observer_) screen_.observer_->ScreenChanged();
      }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Screen& screen_;
  };
  // Counts the changes (cells, cursor); equal revisions mean an unchanged screen.
  uint64_t revision() const { return revision_; }

 private:
  static size_t Index(int row, int col) { return static_cast<size_t>(row * kCols + col); }
  void Changed() {
    ++revision_;
    if (batch_depth_ > 0)
      held_change_ = true;
    else if (observer_)
      observer_->ScreenChanged();
  }
  void Put(int row, int col, uint8_t ch, Attribute attr) { cells_[Index(row, col)] = {ch, attr}; }

  std::array<Cell, kRows * kCols> cells_;
  ColourSet colours_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = true;
  CursorShape cursor_shape_ = CursorShape::kNormal;
  int batch_depth_ = 0;
  bool held_change_ = false;
  ScreenObserver* observer_ = nullptr;
  uint64_t revision_ = 0;
};

}  // namespace quendral
