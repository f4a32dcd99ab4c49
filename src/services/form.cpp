#include "services/form.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "services/keys.h"

namespace quendral {

namespace {
constexpr size_t kMaxPrompts = 32;
constexpr int kStatusColumn = 60;

// Code 127 is left out because the editor treats it as a backspace.
bool IsTypable(int key) { return key >= 32 && key <= 255 && key != 127; }

// Only the letters a to z are raised; codes above 127 pass through unchanged.
char Picture(int key, bool upper) {
  auto ch = static_cast<unsigned char>(key);
  if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 32);
  return static_cast<char>(ch);
}
}  // namespace

void Form::Label(double row, double col, std::string_view text) {
  screen_.Write(row, col, text);
  next_label_ = text;
}

void Form::Get(std::string& variable, std::string_view picture, size_t capacity) {
  int col = screen_.cursor_col() + 1;
  int row = screen_.cursor_row();
  const int width = static_cast<int>(variable.size());
  const int bytes = static_cast<int>(std::max(capacity, variable.size()));
  Field field{&variable, row,      col, picture.find('!') != std::string_view::npos, width,
              bytes,     variable, 0,   std::exchange(next_label_, std::string())};
  field.value.resize(static_cast<size_t>(bytes), ' ');
  DrawField(field, false);
  fields_.push_back(std::move(field));
}

int Form::Field::TextEnd() const {
  const size_t last = value.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

// Draws the field's window; while it is edited the window follows the
// cursor at `pos`, and a field left behind shows its start. A cursor just
// after the text may stand in the cell after the window, so that a name
// that fills the field is seen whole and a longer one shows its last cells.
void Form::DrawField(Field& field, bool current, int pos) {
  const int last_cursor_cell = pos >= field.TextEnd() ? field.width : field.width - 1;
  if (!current)
    field.scroll = 0;
  else if (pos < field.scroll)
    field.scroll = pos;
  else if (pos - field.scroll > last_cursor_cell)
    field.scroll = pos - last_cursor_cell;
  std::string shown =
      field.value.substr(static_cast<size_t>(field.scroll), static_cast<size_t>(field.width));
  shown.resize(static_cast<size_t>(field.width), ' ');
  const Attribute attr = screen_.colours().Get(current ? kEnhanced : kUnselected);
  screen_.WriteAttr(field.row, field.col, shown, attr);
}

void Form::DrawStatus() {
  if (!status_on_) return;
  screen_.Write(0, kStatusColumn, insert_mode_ ? "Ins" : "   ");
}

void Form::SetKey(int key, std::function<void()> action) {
  std::erase_if(set_keys_, [key](const auto& entry) { return entry.first == key; });
  if (action) set_keys_.emplace_back(key, std::move(action));
}

int Form::Read() {
  if (console_.ShowsLines()) return ReadLines();
  int last_key = keys::kEnter;
  size_t current = 0;
  while (current < fields_.size()) {
    Field& field = fields_[current];
    Exit exit = EditField(field, last_key);
    DrawField(field, false);
    if (exit == Exit::kEnd) break;
    if (exit == Exit::kPrevious) {
      if (current > 0) --current;
    } else {
      ++current;
    }
  }
  screen_.SetCursorShape(CursorShape::kNormal);
  HandOverFields();
  filled_field_ = false;
  return last_key;
}

void Form::HandOverFields() {
  for (Field& field : fields_) {
    field.value.resize(static_cast<size_t>(std::max(field.width, field.TextEnd())));
    *field.variable = std::move(field.value);
  }
  fields_.clear();
}

// Each field in turn takes a line typed after its label, with the field's
// picture and capacity; the first Esc keeps it and the fields after it as
// they were.
int Form::ReadLines() {
  int last_key = keys::kEnter;
  for (Field& field : fields_) {
    console_.Ask(field.label);
    const std::optional<std::string> line = keyboard_.ReadLine(static_cast<size_t>(field.capacity));
    if (!line) {
      last_key = keys::kEsc;
      break;
    }
    field.value.assign(static_cast<size_t>(field.capacity), ' ');
    for (size_t i = 0; i < line->size(); ++i)
      field.value[i] = Picture(static_cast<unsigned char>((*line)[i]), field.upper);
  }
  HandOverFields();
  return last_key;
}

// Edits one field until a key leaves it. Printable keys overwrite (or
// insert) at the cursor and move on. Typing past the last cell of a field
// that does not scroll leaves it for the next one; a scrolling field lets
// the cursor stand just past its last byte, where typing is refused.
Form::Exit Form::EditField(Field& field, int& last_key) {
  const int width = field.width;
  const int last_pos = field.scrolls() ? field.capacity : width - 1;
  int pos = 0;
  if (width == 0) return Exit::kNext;
  for (;;) {
    DrawStatus();
    DrawField(field, true, pos);
    screen_.SetCursorShape(insert_mode_ ? CursorShape::kInsert : CursorShape::kNormal);
    screen_.SetCursor(field.row, field.col + pos - field.scroll);
    const int key = keyboard_.WaitKey();
    if (const auto set = std::find_if(set_keys_.begin(), set_keys_.end(),
                                      [key](const auto& entry) { return entry.first == key; });
        set != set_keys_.end()) {
      set->second();
      continue;
    }
    last_key = key;
    const bool after_filled_field = std::exchange(filled_field_, false);
    switch (key) {
      case keys::kEnter:
        if (after_filled_field && pos == 0) continue;
        return Exit::kNext;
      case keys::kUp:
        return Exit::kPrevious;
      case keys::kDown:
        return Exit::kNext;
      case keys::kPgUp:
      case keys::kPgDn:
      case keys::kCtrlW:
      case keys::kEsc:
        return Exit::kEnd;
      case keys::kLeft:
        pos = std::max(pos - 1, 0);
        continue;
      case keys::kRight:
        // A scrolling field ends where its text ends, not after its last blank byte.
        pos = std::min(pos + 1, field.scrolls() ? std::max(pos, field.TextEnd()) : last_pos);
        continue;
      case keys::kHome:
        pos = 0;
        continue;
      case keys::kEnd:
        pos = std::min(field.TextEnd(), last_pos);
        continue;
      case keys::kIns:
        insert_mode_ = !insert_mode_;
        continue;
      case keys::kDel:
        if (pos == field.capacity) continue;
        field.value.erase(static_cast<size_t>(pos), 1);
        field.value.push_back(' ');
        continue;
      case keys::kBackspace:
      case 127:
        if (pos == 0) continue;
        --pos;
        field.value.erase(static_cast<size_t>(pos), 1);
        field.value.push_back(' ');
        continue;
      default:
        if (!IsTypable(key) || pos == field.capacity) continue;
        if (insert_mode_) {
          // A scrolling field never loses its last byte to an insert.
          if (field.scrolls() && field.value.back() != ' ') continue;
          field.value.insert(static_cast<size_t>(pos), 1, Picture(key, field.upper));
          field.value.pop_back();
        } else {
          field.value[static_cast<size_t>(pos)] = Picture(key, field.upper);
        }
        if (++pos < width || field.scrolls()) continue;
        filled_field_ = true;
        return Exit::kNext;
    }
  }
}

void Form::Prompt(double row, double col, std::string_view text) {
  PromptText prompt{0, 0, std::string(text)};
  screen_.Write(row, col, text);
  prompt.row = std::clamp(static_cast<int>(row), 0, kRows - 1);
  prompt.col = std::clamp(static_cast<int>(col), 0, kCols - 1);
  if (prompts_.size() < kMaxPrompts) prompts_.push_back(std::move(prompt));
}

void Form::DrawPrompt(const PromptText& prompt, bool highlighted) {
  const Attribute attr = screen_.colours().Get(highlighted ? kEnhanced : kStandard);
  screen_.WriteAttr(prompt.row, prompt.col, prompt.text, attr);
}

namespace {
int FoldCase(int key) { return key >= 'a' && key <= 'z' ? key - 32 : key; }

int FirstNonBlank(const std::string& text) {
  size_t pos = text.find_first_not_of(' ');
  // The unsigned value matches key codes above 127, and -1 for a blank prompt equals no key that
  // is looked up.
  return pos == std::string::npos ? -1 : static_cast<unsigned char>(text[pos]);
}
}  // namespace

int Form::MenuTo(int choice) {
  std::vector<PromptText> prompts = std::move(prompts_);
  prompts_.clear();
  const int count = static_cast<int>(prompts.size());
  if (count == 0) return 0;
  int current = (choice >= 1 && choice <= count) ? choice : 1;
  for (;;) {
    DrawPrompt(prompts[static_cast<size_t>(current - 1)], true);
    screen_.SetCursor(prompts[static_cast<size_t>(current - 1)].row,
                      prompts[static_cast<size_t>(current - 1)].col);
    const int key = keyboard_.WaitKey();
    int next = current;
    switch (key) {
      case keys::kUp:
      case keys::kLeft:
        next = std::max(current - 1, 1);
        break;
      case keys::kDown:
      case keys::kRight:
      case keys::kCtrlJ:
        next = std::min(current + 1, count);
        break;
      case keys::kHome:
        next = 1;
        break;
      case keys::kEnd:
        next = count;
        break;
      case keys::kEnter:
      case keys::kPgUp:
      case keys::kPgDn:
      case keys::kCtrlW:
        return current;
      case keys::kEsc:
        return 0;
      default:
        if (key < 32 || key > 255) break;
        for (int i = 0; i < count; ++i) {
          if (FoldCase(FirstNonBlank(prompts[static_cast<size_t>(i)].text)) == FoldCase(key)) {
            DrawPrompt(prompts[static_cast<size_t>(current - 1)], false);
            DrawPrompt(prompts[static_cast<size_t>(i)], true);
            return i + 1;
          }
        }
        break;
    }
    if (next != current) {
      DrawPrompt(prompts[static_cast<size_t>(current - 1)], false);
      current = next;
    }
  }
}

}  // namespace quendral
