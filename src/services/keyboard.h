// The keyboard as the program sees it: a type-ahead buffer in front of the
// console, INKEY with its time-out and KEYBOARD to stuff keys.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/console.h"

namespace quendral {

class Keyboard {
 public:
  explicit Keyboard(Console& console) : console_(console) {}

  // Waits up to `seconds` (<= 0: no limit) and consumes one key; returns its
  // code, or 0 when none came in time.
  int INKEY(double seconds);
  // Drops every pending key, then queues the bytes of `keys`.
  void KEYBOARD(std::string_view keys);
  // Waits without limit for the next key.
  int WaitKey() { return INKEY(0); }
  // A line typed on a console that shows lines: the typable keys (32-255
  // but 127) up to Enter, at most `longest` of them kept, Backspace taking
  // back the last. Nothing when Esc comes first (also the Esc of input that
  // has ended).
  std::optional<std::string> ReadLine(size_t longest);
  // The answer to a question of Yes or No read as a line: true or false by
  // its first character other than a blank (Y or N, in either case);
  // another line asks again through `ask_again`; Esc is No.
  bool ReadYesOrNo(const std::function<void()>& ask_again);

 private:
  Console& console_;
  std::deque<int> stuffed_;
};

}  // namespace quendral
