/*
 * Puts queued keys ahead of console input in one stream of key codes; the line and Yes/No reads
 * draw on it, so stuffed keys can answer them too.
 */
#include "services/keyboard.h"

#include "services/keys.h"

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
  // Through unsigned char, byte 255 stays 255; where char is signed it would become -1, the code
  // of F2.
  for (char ch : keys) stuffed_.push_back(static_cast<unsigned char>(ch));
}

std::optional<std::string> Keyboard::ReadLine(size_t longest) {
  std::string line;
  for (;;) {
    const int key = WaitKey();
    if (key == keys::kEnter) return line;
    if (key == keys::kEsc) return std::nullopt;
    if (key == keys::kBackspace || key == 127) {
      // pop_back on an empty string is undefined, so Backspace there does nothing.
      if (!line.empty()) line.pop_back();
    } else if (key >= 32 && key <= 255 && line.size() < longest) {
      line += static_cast<char>(key);
    }
  }
}

bool Keyboard::ReadYesOrNo(const std::function<void()>& ask_again) {
  constexpr size_t kLongestAnswer = 256;
  for (;;) {
    const std::optional<std::string> line = ReadLine(kLongestAnswer);
    if (!line) return false;
    const size_t first = line->find_first_not_of(' ');
    // An empty or all-blank line gives ' ', which matches neither letter, so the question is asked
    // again.
    const char answer = first == std::string::npos ? ' ' : (*line)[first];
    if (answer == 'Y' || answer == 'y') return true;
    if (answer == 'N' || answer == 'n') return false;
    ask_again();
  }
}

}  // namespace quendral
