/*
 * Converts between code page 437 bytes, Unicode, UTF-8, Latin-1 and plain ASCII, and checks
 * whether bytes are well-formed UTF-8. One 256-entry table holds the forward mapping. The reverse
 * lookup sorts a copy of its upper half on first use, so a change to the table reaches both
 * directions. Whole-text conversions work byte by byte: the UTF-8 ones go through the table and
 * then the encoder, and the Latin-1 one replaces bytes in a copy. They treat codes below 128 as
 * ASCII, whereas the single-character conversions to Unicode and ASCII also give the control codes
 * a visible form.
 */
#include "textutil/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quendral {

namespace {

// Every code point of the code page, in code order; all lie in the Basic
// Multilingual Plane.
constexpr std::array<char16_t, 256> kUnicode = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    u' ',      u'!',      u'"',      u'#',      u'$',      u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'@',      u'A',      u'B',      u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',      u'Y',      u'Z',      u'[',      u'\\',     u']',      u'^',      u'_',
    u'`',      u'a',      u'b',      u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',      u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'{',      u'|',      u'}',      u'~',      u'\u2302',
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// ASCII stand-ins for the control glyphs 0-31 and for codes 127-255.
constexpr char kAsciiLow[33] = " ooooooo*o*oo**o><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[] =
    "^"                                        // 127 house
    "CueaaaaceeeiiiAA"                         // 128-143 accented letters
    "EaAooouuyOUcLYPf"                         // 144-159
    "aiounNao?--24!<>"                         // 160-175
    ":%#|++++++|+++++"                         // 176-191 shades, lines
    "++++-++++++++=++"                         // 192-207
    "+++++++++++#####"                         // 208-223 lines, blocks
    "aBGpSsutPTOd8fen"                         // 224-239 Greek and mathematics
    "=+><||/~o..vn2# ";                        // 240-255
static_assert(sizeof(kAsciiHigh) == 129 + 1);  // 240-255

// The reverse of the upper half, sorted by code point, built once.
struct ReverseEntry {
  // Sixteen bits are enough because the table holds no code point above U+FFFF.
  char16_t unicode;
  uint8_t code;
};

std::array<ReverseEntry, 128> BuildReverse() {
  std::array<ReverseEntry, 128> table{};
  for (int code = 128; code < 256; ++code)
    table[static_cast<size_t>(code - 128)] = {kUnicode[static_cast<size_t>(code)],
                                              static_cast<uint8_t>(code)};
  // The binary search in UnicodeToCp437 relies on this order. The code points of the upper half
  // all differ, so each one leads back to a single code.
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
  return table;
}

}  // namespace

// The table has the no-break space for 255, which the text conversions keep; only here does it
// become an ordinary blank.
char32_t Cp437ToUnicode(uint8_t ch) { return ch == 255 ? U' ' : kUnicode[ch]; }

char Cp437ToAscii(uint8_t ch) {
  if (ch < 32) return kAsciiLow[ch];
  if (ch < 127) return static_cast<char>(ch);
  // The string starts at code 127, hence the offset: code 130 (e acute) reads index 3, an "e".
  return kAsciiHigh[ch - 127];
}

std::optional<uint8_t> UnicodeToCp437(char32_t u) {
  // Built during the first call and shared by later ones; the language makes this initialisation
  // happen once even with several threads.
  static const std::array<ReverseEntry, 128> reverse = BuildReverse();
  // The upper bound must be tested before the narrowing below. Otherwise U+100E9 would be cut to
  // U+00E9 and wrongly found as code 130.
  if (u < 0x80 || u > 0xFFFF) return std::nullopt;
  const auto key = static_cast<char16_t>(u);
  auto it = std::lower_bound(reverse.begin(), reverse.end(), key,
                             [](const ReverseEntry& e, char16_t k) { return e.unicode < k; });
  // lower_bound gives the first entry not below the key, which may be a larger code point or the
  // end, so equality still has to be checked.
  if (it == reverse.end() || it->unicode != key) return std::nullopt;
  return it->code;
}

// The size of `u` picks one to four bytes; the lead byte takes the top bits and each following
// byte six more. U+2502 becomes E2 94 82. The value itself is not checked, so the caller must pass
// a valid code point.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound only: a code from 128 up takes two or three bytes, and the string grows as
  // needed.
  out.reserve(text.size());
  AppendCp437AsUtf8(out, text);
  return out;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  for (char c : text) {
    // Plain char may be signed, so the byte is made unsigned before it is compared or used as an
    // index.
    const auto code = static_cast<uint8_t>(c);
    // Control codes pass through as bytes, not as their glyphs, so a tab or carriage return keeps
    // its meaning.
    if (code < 0x80)
      out += c;
    else
      AppendUtf8(out, kUnicode[code]);
  }
}

std::string Cp437ToLatin1(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto code = static_cast<uint8_t>(c);
    // Code 130 becomes E9, while 196, a line piece at U+2500, stays 196. Code 142 also becomes
    // 196, so the result cannot be mapped back. The length never changes.
    if (code >= 0x80 && kUnicode[code] <= 0xFF) c = static_cast<char>(kUnicode[code]);
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The continuation bytes a lead byte asks for, and the range of the
    // first of them that keeps the form shortest and within Unicode.
    int more = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // A stray continuation byte (80-BF), C0 and C1, which could only start overlong forms, and
      // F5 and above, which would pass U+10FFFF.
      return false;
    }
    // `i` is below the size here, so the subtraction cannot wrap. This check also keeps the loop
    // below inside the text.
    if (text.size() - i - 1 < static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      // Only the first continuation byte has the narrowed range. E0 80 80 fails as overlong, ED A0
      // 80 as the surrogate U+D800, and F4 90 80 80 as U+110000.
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += static_cast<size_t>(more) + 1;
  }
  // Empty text and pure ASCII also end here.
  return true;
}

}  // namespace quendral
