// Turns the bytes a terminal (or a key script) sends into INKEY codes.
//
// A pure state machine: feed it bytes with the time they arrived and tell it
// when time has passed; it yields keys. The cursor and function keys of the
// usual terminals (xterm, VT220, rxvt, the Linux console) come as escape
// sequences; a lone Esc is told apart from the start of one by a pause of
// `esc_delay` after the last byte. A sequence cut short by that pause, or
// broken by a byte that cannot belong to it, yields Esc followed by the
// bytes after the Esc as plain keys. Complete sequences that name no key
// the program knows are dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quendral {

class KeyDecoder {
 public:
  // How bytes 128-255 are read.
  enum class Charset {
    kUtf8,      // UTF-8, mapped to code page 437 where it has the character
    kLatin1,    // one byte a character, mapped to code page 437 likewise
    kCodePage,  // each byte is the code page 437 key of that code
  };
  struct Options {
    Charset charset = Charset::kUtf8;
    bool newline_is_enter = false;  // LF and CR LF are Enter, as in a script
    double esc_delay = 0.05;        // seconds
  };

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options) : options_(options) {}

  // Takes `bytes` that arrived at `now` (seconds on a monotonic clock).
  void Feed(std::string_view bytes, double now);
  // Time has reached `now`: a sequence begun and left waiting for longer
  // than the delay is settled.
  void Tick(double now);
  // No more bytes will come: whatever waits is settled at once.
  void Finish();
  // When Tick should next be called to settle a waiting sequence; nothing
  // when no sequence waits.
  std::optional<double> Deadline() const;

  // The next key decoded, oldest first.
  std::optional<int> Next();
  // Forgets decoded keys and any sequence in progress.
  void Clear();

 private:
  enum class Verdict { kIncomplete, kComplete, kBroken };

  void Byte(uint8_t byte);
  void Plain(uint8_t byte);
  void Utf8Byte(uint8_t byte);
  void Character(char32_t code_point);
  Verdict Classify() const;
  void GiveUp();
  void Emit(int key) { keys_.push_back(key); }

  Options options_;
  std::string sequence_;  // an escape sequence in progress, from its Esc
  char32_t utf8_value_ = 0;
  int utf8_missing_ = 0;  // continuation bytes still to come
  double last_byte_ = 0;  // when the last byte of a waiting sequence came
  bool after_cr_ = false;
  std::deque<int> keys_;
};

}  // namespace quendral
