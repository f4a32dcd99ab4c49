// The text-utilities module: byte-level string functions that know nothing
// of the screen, the tables or the disk.
#pragma once

#include <string>
#include <string_view>

namespace quendral {

// Returns screen string `s` (character, attribute, ... pairs) with every
// attribute byte (odd offsets) set to `attribute`. An attribute outside
// 1..75 becomes 3; a fraction is dropped. Length never changes.
std::string SHADOWSTR(std::string s, double attribute);

// TITLESTR and XORSTR read a text (and a key) only up to its first zero
// byte. Each has two forms:
//  - given a modifiable std::string, it transforms that string's bytes in
//    place and returns a copy of the transformed text. The string keeps its
//    length: a zero byte and the bytes behind it stay as they were and are
//    not part of the result, which is then shorter than the string;
//  - given a value (a literal, a const string, a view), it returns the
//    transformed text, cut at the first zero byte.
// A non-const std::string lvalue picks the first form, anything else the
// second.

// Word-initial capitals: ASCII letters are lowered, then raised at the
// start of the text and after a blank, a full stop or a hyphen. Bytes of
// 128 and above never change.
std::string TITLESTR(std::string& text);
std::string TITLESTR(std::string_view text);

// Exclusive-or of each text byte with the key byte at the same position
// modulo the key's length (0 for an empty key). A text byte 255 is taken as
// 0 and a result 0 is stored as 255, so the result holds no zero byte and a
// second pass with the same key restores ordinary text. The key is never
// changed.
std::string XORSTR(std::string& text, std::string_view key);
std::string XORSTR(std::string_view text, std::string_view key);

}  // namespace quendral
