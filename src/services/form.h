// Input fields with the form read, and menu prompts with the menu choice.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/console.h"
#include "services/keyboard.h"
#include "services/screen.h"

namespace quendral {

class Form {
 public:
  Form(Screen& screen, Keyboard& keyboard, Console& console)
      : screen_(screen), keyboard_(keyboard), console_(console) {}

  // The scoreboard: with it on, the form read shows "Ins" on row 0 while
  // insert mode is on. Off, row 0 is never touched.
  void SetStatusIndicators(bool on) { status_on_ = on; }

  // Writes a field's label at (row, col) in the standard colour, as the
  // screen's Write does; the next field that Get adds is asked for with it
  // on a console that shows lines.
  void Label(double row, double col, std::string_view text);
  // Adds an input field one blank column after the last output, as wide on
  // the screen as the variable's value. Picture "@!" raises every letter
  // typed. The field takes up to `capacity` bytes (never fewer than its
  // width): one that takes more than it shows scrolls sideways to keep the
  // cursor in view, and is never left by typing into it; one that takes
  // just its width moves on to the next field when typing fills it. The
  // variable must outlive the form read.
  void Get(std::string& variable, std::string_view picture, size_t capacity = 0);
  // Lets the user edit the pending fields in order, the current one in the
  // enhanced colour and the others in the unselected colour; writes each
  // field's value to its variable (its text, padded with blanks to the
  // field's width) and releases the fields. Returns the key that ended the
  // form. Insert mode shows as the insert cursor while a field is edited.
  // On a console that shows lines each field is asked for with its label
  // and takes the line typed (Esc ends the form, the fields left as they
  // were), and Read returns the key that ended the last line.
  int Read();
  void ReleaseFields() { fields_.clear(); }
  // While a form is read on the screen (not as lines: a line holds no
  // keys of its own), `key` calls `action` instead of editing, and the
  // field being edited stays as it was (an empty action takes the key
  // back). The action may draw; the cursor goes back into the field.
  void SetKey(int key, std::function<void()> action);
  size_t pending_fields() const { return fields_.size(); }

  // A menu prompt, written at once in the standard colour.
  void Prompt(double row, double col, std::string_view text);
  // Highlights prompts in the enhanced colour starting at `choice` (or 1)
  // and returns the chosen prompt's number, or 0 for Esc. Uses up the prompts.
  int MenuTo(int choice);
  size_t pending_prompts() const { return prompts_.size(); }

 private:
  struct Field {
    std::string* variable;
    int row, col;
    bool upper;
    int width;          // cells shown
    int capacity;       // bytes taken; more than width: the field scrolls
    std::string value;  // always `capacity` bytes, blank-padded
    int scroll = 0;     // the first byte shown
    std::string label;  // what a console that shows lines asks with
    bool scrolls() const { return capacity > width; }
    int TextEnd() const;  // just after the last non-blank byte
  };
  struct PromptText {
    int row, col;
    std::string text;
  };
  enum class Exit { kNext, kPrevious, kEnd };

  Exit EditField(Field& field, int& last_key);
  int ReadLines();
  // Writes each field's value to its variable (its text, blank-padded to
  // the field's width) and releases the fields.
  void HandOverFields();
  void DrawField(Field& field, bool current, int pos = 0);
  void DrawStatus();
  void DrawPrompt(const PromptText& prompt, bool highlighted);

  Screen& screen_;
  Keyboard& keyboard_;
  Console& console_;
  std::vector<Field> fields_;
  std::string next_label_;
  std::vector<PromptText> prompts_;
  std::vector<std::pair<int, std::function<void()>>> set_keys_;
  bool status_on_ = true;
  bool insert_mode_ = false;
  // Set when typing filled a field and moved on by itself: an Enter typed
  // right after it confirms that field instead of leaving the next one.
  bool filled_field_ = false;
};

}  // namespace quendral
