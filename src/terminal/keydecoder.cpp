/*
 * Sorts each incoming byte into one of three paths: an escape sequence being collected, a UTF-8
 * character being assembled, or a plain key. Classify judges the sequence again after each byte,
 * and a complete one goes to SequenceKey. At most one of the two unfinished states is active at a
 * time, and both share one deadline, counted from the last Feed. The caller must keep calling Tick
 * or Feed, or Finish at the end, for a lone Esc to come out.
 */
#include "terminal/keydecoder.h"

#include "services/keys.h"
#include "textutil/cp437.h"

namespace quendral {

namespace {

constexpr uint8_t kEscByte = 0x1B;
// The 33rd byte breaks a sequence, even if it would have ended it.
constexpr size_t kLongestSequence = 32;  // anything longer is noise

bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameter(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }

// The number a sequence's parameters start with; 0 when they start with none.
int FirstNumber(std::string_view params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Stops long digit runs from overflowing: n is at most 1000 before each multiplication. The
    // numbers NumberedKey knows end at 21.
    if (n > 1000) break;
  }
  return n;
}

// VT220 style: ESC [ number ~ (rxvt ends the same numbers with $ ^ @ when
// Shift or Ctrl is held).
std::optional<int> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return keys::kHome;
    case 2:
      return keys::kIns;
    case 3:
      return keys::kDel;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPgUp;
    case 6:
      return keys::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // 11 to 15 are F1 to F5. The numbering skips 16, so 17 to 21 take away 11 to give F6 to F10.
      return keys::FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::FunctionKey(number - 11);
    default:
      return std::nullopt;
  }
}

// The final letter of ESC [ ... or ESC O ...; modifiers are ignored.
std::optional<int> LetterKey(char final, bool ss3) {
  switch (final) {
    case 'A':
    case 'a':
      return keys::kUp;
    case 'B':
    case 'b':
      return keys::kDown;
    case 'C':
    case 'c':
      return keys::kRight;
    case 'D':
    case 'd':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keys::FunctionKey(final - 'P' + 1);
    case 'Z':
      return keys::kBackTab;
    default:
      break;
  }
  if (!ss3) return std::nullopt;
  // The keypad in application mode.
  if (final == 'M') return keys::kEnter;
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // ESC O j .. ESC O y
  // 'j' to 'y' are 16 letters, one for each character of kKeypad: 'm' is index 3, '-', and 'p' is
  // index 6, '0'.
  if (final >= 'j' && final <= 'y') return static_cast<unsigned char>(kKeypad[final - 'j']);
  return std::nullopt;
}

// The key a complete escape sequence stands for.
std::optional<int> SequenceKey(std::string_view seq) {
  // Classify calls nothing complete under three bytes, so seq[1] exists and the size less 3 below
  // cannot wrap.
  const char final = seq.back();
  if (seq[1] == 'O') return LetterKey(final, true);
  if (seq.size() == 4 && seq[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (final >= 'A' && final <= 'E') return keys::FunctionKey(final - 'A' + 1);
    return std::nullopt;
  }
  // Drops the Esc, the bracket and the final byte: ESC [ 1 5 ~ leaves "15", which is F5. In ESC [
  // 3 ; 5 ~ FirstNumber stops at the semicolon, so the modifier is ignored and the key is Del.
  const std::string_view params = seq.substr(2, seq.size() - 3);
  // Private parameters mark a terminal's report, never a key.
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return std::nullopt;
  // Lower-case a to d are arrows only without parameters; LetterKey would otherwise take ESC [ 0 c
  // for the right arrow.
  if (final >= 'a' && final <= 'd' && !params.empty()) return std::nullopt;
  if (final == '~' || final == '$' || final == '^' || final == '@')
    return params.empty() ? std::nullopt : NumberedKey(FirstNumber(params));
  return LetterKey(final, false);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, double now) {
  // Settles an overdue sequence by its old deadline first; otherwise a late byte would be joined
  // to it.
  Tick(now);
  for (char c : bytes) Byte(static_cast<uint8_t>(c));
  last_byte_ = now;
}

void KeyDecoder::Tick(double now) {
  if (Deadline() && now >= *Deadline()) Finish();
}

void KeyDecoder::Finish() {
  // An unfinished sequence still yields keys, while an unfinished UTF-8 character is dropped
  // without one.
  if (!sequence_.empty()) GiveUp();
  utf8_missing_ = 0;
}

std::optional<double> KeyDecoder::Deadline() const {
  if (sequence_.empty() && utf8_missing_ == 0) return std::nullopt;
  return last_byte_ + options_.esc_delay;
}

std::optional<int> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  sequence_.clear();
  utf8_missing_ = 0;
  after_cr_ = false;
}

void KeyDecoder::Byte(uint8_t byte) {
  if (!sequence_.empty()) {
    sequence_ += static_cast<char>(byte);
    switch (Classify()) {
      case Verdict::kIncomplete:
        return;
      case Verdict::kComplete:
        if (std::optional<int> key = SequenceKey(sequence_)) Emit(*key);
        sequence_.clear();
        return;
      case Verdict::kBroken:
        // The breaking byte is taken off so that GiveUp does not emit it, then handled below as if
        // nothing had been waiting. Esc Esc thus gives one Esc key and starts a new sequence with
        // the second.
        sequence_.pop_back();
        GiveUp();
        break;  // the byte starts afresh
    }
  }
  if (utf8_missing_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 is 0xE9.
      utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
      if (--utf8_missing_ == 0) Character(utf8_value_);
      return;
    }
    utf8_missing_ = 0;  // a broken character is dropped
  }
  if (byte == kEscByte) {
    sequence_.assign(1, static_cast<char>(byte));
    after_cr_ = false;
    return;
  }
  if (byte >= 0x80 && options_.charset == Charset::kUtf8) {
    Utf8Byte(byte);
    return;
  }
  Plain(byte);
}

void KeyDecoder::Utf8Byte(uint8_t byte) {
  after_cr_ = false;
  // C0 and C1 could only start overlong forms, and F5 upwards would lie beyond U+10FFFF, so
  // neither is accepted as a first byte.
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_value_ = byte & 0x1F;
    utf8_missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_value_ = byte & 0x0F;
    utf8_missing_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_value_ = byte & 0x07;
    utf8_missing_ = 3;
  }
  // Anything else cannot start a character and is dropped.
}

void KeyDecoder::Character(char32_t code_point) {
  // A character that code page 437 lacks gives no key.
  if (std::optional<uint8_t> code = UnicodeToCp437(code_point)) Emit(*code);
}

void KeyDecoder::Plain(uint8_t byte) {
  // The old flag is read before this byte replaces it, as the LF case needs to know what came
  // before. With newline_is_enter, CR LF gives one Enter and CR LF LF two, because the first LF
  // clears the flag.
  const bool after_cr = after_cr_;
  after_cr_ = byte == '\r';
  switch (byte) {
    case 0:  // Ctrl-Space; 0 means "no key" to INKEY
      return;
    case '\r':
      Emit(keys::kEnter);
      return;
    case '\n':
      if (!options_.newline_is_enter)
        Emit(keys::kCtrlJ);
      else if (!after_cr)
        Emit(keys::kEnter);
      return;
    case 0x7F:
    case 0x08:
      Emit(keys::kBackspace);
      return;
    default:
      break;
  }
  if (byte >= 0x80 && options_.charset == Charset::kLatin1)
    Character(byte);
  else
    Emit(byte);
}

// Needs a sequence that is not empty. Since it runs after each added byte, the bytes before the
// last have already been judged incomplete.
KeyDecoder::Verdict KeyDecoder::Classify() const {
  const auto at = [this](size_t i) { return static_cast<uint8_t>(sequence_[i]); };
  const size_t size = sequence_.size();
  if (size == 1) return Verdict::kIncomplete;
  if (size > kLongestSequence) return Verdict::kBroken;
  const uint8_t kind = at(1);
  if (kind != '[' && kind != 'O') return Verdict::kBroken;
  if (size == 2) return Verdict::kIncomplete;
  // '[' lies in the range of final bytes, so without this case the loop would end ESC [ [ A at its
  // second bracket.
  if (kind == '[' && at(2) == '[') {
    if (size == 3) return Verdict::kIncomplete;
    return IsFinal(at(3)) ? Verdict::kComplete : Verdict::kBroken;
  }
  bool intermediate_seen = false;
  for (size_t i = 2; i < size; ++i) {
    const uint8_t c = at(i);
    const bool last = i + 1 == size;
    // '$' is an intermediate byte by its code, but after a parameter it ends a sequence, as in ESC
    // [ 3 $. Directly after the bracket it stays an intermediate.
    if (IsFinal(c) || (c == '$' && kind == '[' && i > 2)) {
      return last ? Verdict::kComplete : Verdict::kBroken;
    }
    // Parameters must come before intermediates; one that follows an intermediate breaks the
    // sequence.
    if (IsParameter(c) && !intermediate_seen) continue;
    if (IsIntermediate(c) && kind == '[') {
      intermediate_seen = true;
      continue;
    }
    return Verdict::kBroken;
  }
  return Verdict::kIncomplete;
}

void KeyDecoder::GiveUp() {
  // Copied before the clear, without the Esc, which is emitted as a key of its own. Control bytes
  // and bytes from 0x80 up break a sequence and are removed before this point, so Plain can take
  // the rest directly: a stalled ESC [ 1 gives Esc, '[' and '1'.
  const std::string rest = sequence_.substr(1);
  sequence_.clear();
  Emit(keys::kEsc);
  for (char c : rest) Plain(static_cast<uint8_t>(c));
}

}  // namespace quendral
