#include "run/entries.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace quendral {

namespace {

constexpr size_t kNameMax = 8;
constexpr size_t kExtensionMax = 3;
constexpr size_t kMonthOrDayDigitsMax = 2;
constexpr size_t kYearDigitsMin = 2;
constexpr size_t kYearDigitsMax = 4;

// Character classes, one bit each, looked up in one table: the rule runs
// on every line of lists of millions of lines.
enum : uint8_t {
  kNameChar = 1,  // in any name
  kWideChar = 2,  // in a wide name only
  kDigit = 4,
  kGap = 8,  // between a name and what follows it
};

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int ch = 'A'; ch <= 'Z'; ++ch) classes[ch] = kNameChar;
  for (int ch = 'a'; ch <= 'z'; ++ch) classes[ch] = kNameChar;
  for (int ch = '0'; ch <= '9'; ++ch) classes[ch] = kNameChar | kDigit;
  for (unsigned char ch : std::string_view("!#$%&'()-@^_`{}~")) classes[ch] = kNameChar;
  classes['+'] = kWideChar;
  classes['/'] = kWideChar;
  classes[' '] = kGap;
  classes['\t'] = kGap;
  return classes;
}();

bool Is(char ch, uint8_t classes) {
  return (kClasses[static_cast<unsigned char>(ch)] & classes) != 0;
}

// The length of the run of characters of `classes` at `s[from]`; `seen`
// gathers the classes of its characters.
size_t Run(std::string_view s, size_t from, uint8_t classes, uint8_t& seen) {
  size_t at = from;
  for (; at < s.size(); ++at) {
    const uint8_t here = kClasses[static_cast<unsigned char>(s[at])];
    if ((here & classes) == 0) break;
    seen |= here;
  }
  return at - from;
}

size_t Run(std::string_view s, size_t from, uint8_t classes) {
  uint8_t seen = 0;
  return Run(s, from, classes, seen);
}

struct Name {
  size_t base = 0;  // characters before the dot
  bool dot = false;
  size_t extension = 0;  // characters after it
  bool wide = false;     // holds a + or a /
  size_t Length() const { return base + (dot ? 1 + extension : 0); }
  bool Short() const {
    return !wide && dot && base <= kNameMax && extension >= 1 && extension <= kExtensionMax;
  }
};

Name ReadName(std::string_view line, size_t from) {
  constexpr uint8_t kAny = kNameChar | kWideChar;
  uint8_t seen = 0;
  Name name;
  name.base = Run(line, from, kAny, seen);
  const size_t dot = from + name.base;
  if (dot < line.size() && line[dot] == '.') {
    name.dot = true;
    name.extension = Run(line, dot + 1, kAny, seen);
  }
  name.wide = (seen & kWideChar) != 0;
  return name;
}

// Whether a date starts at `line[at]`: 1-2 digits, a - or /, 1-2 digits, the
// same mark, 2-4 digits, then a blank, a * (a new file) or the end.
bool DateAt(std::string_view line, size_t at) {
  const size_t month = Run(line, at, kDigit);
  if (month < 1 || month > kMonthOrDayDigitsMax || at + month >= line.size()) return false;
  at += month;
  const char mark = line[at];
  if (mark != '-' && mark != '/') return false;
  const size_t day = Run(line, ++at, kDigit);
  if (day < 1 || day > kMonthOrDayDigitsMax || at + day >= line.size() || line[at + day] != mark)
    return false;
  at += day + 1;
  const size_t year = Run(line, at, kDigit);
  if (year < kYearDigitsMin || year > kYearDigitsMax) return false;
  at += year;
  return at == line.size() || Is(line[at], kGap) || line[at] == '*';
}

// Whether a size column (digits, thousands commas) and a date column start
// at `line[at]`.
bool SizeAndDateAt(std::string_view line, size_t at) {
  if (at >= line.size() || !Is(line[at], kDigit)) return false;
  while (at < line.size() && (Is(line[at], kDigit) || line[at] == ',')) ++at;
  const size_t gap = Run(line, at, kGap);
  return gap > 0 && DateAt(line, at + gap);
}

// The number of blanks that start `line`. Description lines start with
// some thirty: those are compared eight at a time.
size_t LeadingBlanks(std::string_view line) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  size_t at = 0;
  for (; at + sizeof kEightBlanks <= line.size(); at += sizeof kEightBlanks) {
    uint64_t word;
    std::memcpy(&word, line.data() + at, sizeof word);
    const uint64_t other = word ^ kEightBlanks;
    if (other == 0) continue;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(other)
                                                                : std::countl_zero(other);
    return at + static_cast<size_t>(bits) / 8;
  }
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

bool TabIn(std::string_view s) { return s.find('\t') != std::string_view::npos; }

// The length of the word at `line[at]`: up to a blank, a tab or the end.
size_t WordAt(std::string_view line, size_t at) {
  size_t end = at;
  while (end < line.size() && !Is(line[end], kGap)) ++end;
  return end - at;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Is(text.front(), kGap)) text.remove_prefix(1);
  while (!text.empty() && Is(text.back(), kGap)) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsEntry(std::string_view line) {
  const size_t indent = LeadingBlanks(line);
  if (indent == line.size()) return false;
  const Name name = ReadName(line, indent);
  if (name.base == 0 || (name.dot && name.extension == 0)) return false;
  const size_t end = indent + name.Length();
  if (end < line.size() && !Is(line[end], kGap)) return false;
  if (indent == 0 && name.Short()) return true;
  const size_t gap = Run(line, end, kGap);
  if (indent == 0 && name.dot && TabIn(line.substr(end, gap))) return true;
  return gap > 0 && SizeAndDateAt(line, end + gap);
}

EntryColumns ColumnsOf(std::string_view line) {
  EntryColumns columns;
  size_t at = LeadingBlanks(line);
  columns.name = line.substr(at, WordAt(line, at));
  at += columns.name.size();
  const size_t gap = Run(line, at, kGap);
  if (gap > 0 && SizeAndDateAt(line, at + gap)) {
    at += gap;
    columns.size = line.substr(at, WordAt(line, at));
    at += columns.size.size();
    at += Run(line, at, kGap);
    columns.date = line.substr(at, WordAt(line, at));
    at += columns.date.size();
    if (columns.date.ends_with('*')) columns.date.remove_suffix(1);
  }
  columns.description = Trimmed(line.substr(at));
  return columns;
}

}  // namespace quendral
