// Code page 437, the character set of the lists and of the screen, beside
// Unicode and plain ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendral {

// The Unicode character a terminal shows for `ch`. Codes 0 and 255 show as
// a blank; the control range 1-31 and 127 show their traditional glyphs.
char32_t Cp437ToUnicode(uint8_t ch);
// A printable ASCII stand-in for `ch`: single lines become - | and their
// corners and crossings +, double lines = | and +, the light, medium and
// dark shades : % #, blocks #, accented letters their base letter.
char Cp437ToAscii(uint8_t ch);
// The code of `u` in the range 128-255, or nothing when the code page lacks
// it. ASCII and the control glyphs are not looked up: they are keys of
// their own.
std::optional<uint8_t> UnicodeToCp437(char32_t u);
// Appends `u` encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t u);
// Text of code page codes (as keys give them) in UTF-8, or in Latin-1,
// the two encodings a terminal's keys are read in. ASCII stays as it is;
// code 255 is the no-break space; a code Latin-1 lacks stays as it was.
std::string Cp437ToUtf8(std::string_view text);
// Appends `text`, code page codes, to `out` as Cp437ToUtf8 gives it.
void AppendCp437AsUtf8(std::string& out, std::string_view text);
std::string Cp437ToLatin1(std::string_view text);
// True when `text` is well-formed UTF-8: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view text);

}  // namespace quendral
