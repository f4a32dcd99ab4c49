// The small text and number functions that the program's routines use
// everywhere. Strings are byte strings in code page 437; positions count
// from 1 where the routine's name says "position".
#pragma once

#include <string>
#include <string_view>

namespace quendral {

inline int LEN(std::string_view s) { return static_cast<int>(s.size()); }
std::string SPACE(int n);                             // "" for n <= 0
std::string REPLICATE(std::string_view s, int n);     // "" for n <= 0
std::string CHR(int code);                            // one byte: the low byte of code
std::string UPPER(std::string_view s);                // a-z raised, nothing else
std::string TRIM(std::string_view s);                 // trailing blanks removed
std::string LTRIM(std::string_view s);                // leading blanks, tabs, CR, LF removed
std::string ALLTRIM(std::string_view s);              // leading and trailing blanks removed
std::string LEFT(std::string_view s, int n);          // first min(n, len); "" for n < 0
std::string RIGHT(std::string_view s, int n);         // last min(n, len); "" for n < 0
int AT(std::string_view target, std::string_view s);  // 1-based, 0 when absent
std::string STR(double n, int width);                 // integer part, right-aligned in width
// Two-digit month/day/year separated by "/".
std::string DTOC(int year, int month, int day);

}  // namespace quendral
