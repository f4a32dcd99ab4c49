/*
 * Serves stuffed keys first; the console, with its time limit, is asked only when none are left.
 */
#include "services/keyboard.h"

namespace quendral {

int Keyboard::INKEY(double seconds) {
  if (!stuffed_.empty()) {
    int key = stuffed_.front();
    stuffed_.pop_front();
    return key;
  }
  return console_.ReadKey(seconds).value_or(0);
}

void Keyboard::KEYBOARD(std::string_view keys) {
  stuffed_.clear();
  console_.DropPendingKeys();
  // Without the cast, codes above 127 could become negative key codes.
  for (char ch : keys) stuffed_.push_back(static_cast<unsigned char>(ch));
}

}  // namespace quendral
