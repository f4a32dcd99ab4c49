#include "services/printable.h"

namespace quendral {

namespace {

void AppendHex(std::string& shown, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0xF];
}

void AppendEscape(std::string& shown, unsigned char byte) {
  switch (byte) {
    case 0x1B:
      shown += "\\e";
      break;
    case '\n':
      shown += "\\n";
      break;
    case '\r':
      shown += "\\r";
      break;
    case '\t':
      shown += "\\t";
      break;
    default:
      AppendHex(shown, byte);
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at the start of `text`, 0 when it does
// not start with one of two or more bytes.
size_t SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(shown, byte);
      ++at;
      continue;
    }
    const size_t length = byte < 0x80 ? 1 : SequenceLength(text.substr(at));
    if (length == 0) {
      // A byte of another encoding: in Latin-1, 0x80 to 0x9F are the C1 controls.
      if (byte < 0xA0)
        AppendHex(shown, byte);
      else
        shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    for (size_t i = 0; i < length; ++i) {
      if (c1)
        AppendHex(shown, static_cast<unsigned char>(text[at + i]));
      else
        shown += text[at + i];
    }
    at += length;
  }
  return shown;
}

}  // namespace quendral
