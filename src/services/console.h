// The device under the program: where keys come from and where the screen
// is shown. The real terminal, the script read from standard input and the
// test fake all implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendral {

class Console {
 public:
  virtual ~Console() = default;
  // Waits up to `seconds` for the next key (seconds <= 0: no limit) and
  // returns its INKEY code, or nothing when the time ran out. The display is
  // brought up to date before the wait.
  virtual std::optional<int> ReadKey(double seconds) = 0;
  // Forgets keys typed but not yet read.
  virtual void DropPendingKeys() = 0;
  // Brings the display up to date with the screen now.
  virtual void Flush() = 0;
  // False for a monochrome display.
  virtual bool IsColor() const = 0;
  // The speaker: one short sound.
  virtual void Bell() = 0;
  // A message of the error handling, for a user who cannot see the screen.
  virtual void Diagnostic(std::string_view message) = 0;
  // Text typed as keys (code page codes) in the encoding of the system's
  // file names, so that a name typed on the keyboard finds the file whose
  // name has those characters. Unchanged unless the keys were translated.
  virtual std::string SystemName(std::string_view typed) const { return std::string(typed); }
  // True when the last key ReadKey gave was typed by no one: the Esc that
  // stands in for input that has ended (a script used up, a terminal hung
  // up). A question answered that way was not answered.
  virtual bool KeysRanOut() const { return false; }
};

}  // namespace quendral
