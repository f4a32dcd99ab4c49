/*
 * Builds every result as a new string from bytes alone, leaving the arguments unchanged and
 * keeping no state between calls.
 */
#include "textutil/strfuncs.h"

#include <cmath>
#include <cstdio>

namespace quendral {

// The test precedes the cast because a negative n would become a huge size_t.
std::string SPACE(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

std::string REPLICATE(std::string_view s, int n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// CHR(0) is a string of length 1 holding a zero byte, not an empty one.
std::string CHR(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

std::string UPPER(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string TRIM(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string LTRIM(std::string_view s) {
  size_t start = 0;
  while (start < s.size() &&
         (s[start] == ' ' || s[start] == '\t' || s[start] == '\r' || s[start] == '\n'))
    ++start;
  return std::string(s.substr(start));
}

std::string ALLTRIM(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  // Text of blanks only reaches TRIM as an empty view.
  return TRIM(s.substr(start));
}

std::string LEFT(std::string_view s, int n) {
  if (n < 0) return "";
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string RIGHT(std::string_view s, int n) {
  if (n < 0) return "";
  // Capping count keeps the subtraction from wrapping: RIGHT("abc", 5) starts at 0.
  size_t count = std::min(s.size(), static_cast<size_t>(n));
  return std::string(s.substr(s.size() - count));
}

int AT(std::string_view target, std::string_view s) {
  size_t pos = s.find(target);
  // An empty target is found at offset 0, which gives 1.
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string STR(double n, int width) {
  char buf[64];
  // Without trunc, %.0f would round 2.7 to 3; width only pads, so longer numbers keep their
  // digits.
  std::snprintf(buf, sizeof buf, "%*.0f", width, std::trunc(n));
  return buf;
}

std::string DTOC(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
  return buf;
}

}  // namespace quendral
