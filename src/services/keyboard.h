// The keyboard as the program sees it: a type-ahead buffer in front of the
// console, INKEY with its time-out and KEYBOARD to stuff keys.
#pragma once

#include <deque>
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

 private:
  Console& console_;
  std::deque<int> stuffed_;
};

}  // namespace quendral
