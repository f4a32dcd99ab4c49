/*
 * Splits a file name into stem, digits, letter and extension, and orders two names split that way.
 * VersionOf reads the base backwards from its end and gives nothing when it finds no version;
 * LaterVersion compares two of its results. The string parts are views into the caller's name, so
 * that text must outlive them.
 */
#include "run/versions.h"

#include <string>

#include "tables/twins.h"
#include "textutil/strfuncs.h"

namespace quendral {

namespace {

constexpr size_t kStemMin = 3;
constexpr size_t kDigitsMax = 3;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// A month's name and two digits are an issue's date (DEC85), no version.
bool IsMonth(std::string_view stem) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (std::string_view month : kMonths)
    if (SameLetters(stem, month)) return true;
  return false;
}

}  // namespace

std::optional<VersionedName> VersionOf(std::string_view name) {
  name = name.substr(0, name.find_first_of(" \t"));
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  VersionedName version;
  if (dot != std::string_view::npos) version.extension = name.substr(dot + 1);
  size_t end = base.size();
  // VDE266A gives up its A here, leaving end at 6; the digits then run back to 3, so the stem is
  // VDE.
  if (end > 0 && IsLetter(base[end - 1])) version.letter = Upper(base[--end]);
  size_t start = end;
  while (start > 0 && IsDigit(base[start - 1])) --start;
  const size_t digits = end - start;
  // Here start is the stem's length: A12.COM fails with a stem of 1, PCPD0788 with four digits.
  if (digits == 0 || digits > kDigitsMax || start < kStemMin) return std::nullopt;
  version.stem = base.substr(0, start);
  if (IsMonth(version.stem)) return std::nullopt;
  version.digits = base.substr(start, digits);
  return version;
}

int LaterVersion(const VersionedName& a, const VersionedName& b) {
  if (!SameLetters(a.stem, b.stem) || a.digits.size() != b.digits.size() ||
      !TwinExtensions(UPPER(std::string(a.extension)), UPPER(std::string(b.extension))))
    return 0;
  // Digit strings of one length compare as their numbers do.
  if (const int c = a.digits.compare(b.digits); c != 0) return c;
  // A missing letter is '\0' and sorts below A, so 266 comes before 266A.
  return a.letter - b.letter;
}

}  // namespace quendral
