#include "tables/entryrule.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace quendral {

namespace {

constexpr size_t kNameMax = 8;
constexpr size_t kExtensionMax = 3;
constexpr size_t kMonthOrDayDigitsMax = 2;
constexpr size_t kYearDigitsMin = 2;
constexpr size_t kYearDigitsMax = 4;
constexpr std::string_view kDash = " - ";  // between a name and its category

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
  for (unsigned char ch : std::string_view("+/?")) classes[ch] = kWideChar;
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

struct NameRun {
  size_t base = 0;  // characters before the dot
  bool dot = false;
  size_t extension = 0;  // characters after it
  bool wide = false;     // holds a + / or ?
  size_t more = 0;       // characters of further dotted parts: `.gz` of `in2000.tar.gz`
  size_t Length() const { return base + (dot ? 1 + extension : 0) + more; }
  bool Short() const {
    return !wide && more == 0 && dot && base <= kNameMax && extension >= 1 &&
           extension <= kExtensionMax;
  }
};

NameRun ReadName(std::string_view line, size_t from) {
  constexpr uint8_t kAny = kNameChar | kWideChar;
  uint8_t seen = 0;
  NameRun name;
  name.base = Run(line, from, kAny, seen);
  const size_t dot = from + name.base;
  if (dot < line.size() && line[dot] == '.') {
    name.dot = true;
    name.extension = Run(line, dot + 1, kAny, seen);
    for (size_t at = dot + 1 + name.extension;
         name.extension > 0 && at + 1 < line.size() && line[at] == '.' && Is(line[at + 1], kAny);) {
      const size_t part = 1 + Run(line, at + 1, kAny, seen);
      name.more += part;
      at += part;
    }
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

bool BlanksIn(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The name a Name gives, a trailing dot left out.
std::string_view NameText(std::string_view line, size_t from, const NameRun& name) {
  return line.substr(from, name.extension == 0 ? name.base : name.Length());
}

// A catalogue number: 1 to 3 letters, 1 to 4 digits, and after a dot 1
// to 3 digits and a letter or none: `C01`, `C01.01`, `C88.44A`, `S01`.
bool CatalogueNumber(std::string_view token) {
  size_t at = 0;
  while (at < token.size() && at < 3 && std::isupper(static_cast<unsigned char>(token[at]))) ++at;
  if (at == 0) return false;
  const size_t digits = Run(token, at, kDigit);
  if (digits < 1 || digits > 4) return false;
  at += digits;
  if (at == token.size()) return true;
  if (token[at] != '.') return false;
  const size_t more = Run(token, ++at, kDigit);
  if (more < 1 || more > 3) return false;
  at += more;
  return at == token.size() ||
         (at + 1 == token.size() && std::isupper(static_cast<unsigned char>(token[at])));
}

std::string_view Token(std::string_view line, size_t from) {
  const size_t end = line.find_first_of(" \t", from);
  return line.substr(from, end == std::string_view::npos ? line.size() - from : end - from);
}

size_t SkipBlanks(std::string_view line, size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

bool Digits(std::string_view s) { return !s.empty() && Run(s, 0, kDigit) == s.size(); }

bool Month(std::string_view s) {
  return s.size() == 3 && std::isupper(static_cast<unsigned char>(s[0])) &&
         std::islower(static_cast<unsigned char>(s[1])) &&
         std::islower(static_cast<unsigned char>(s[2]));
}

bool TimeOrYear(std::string_view s) {
  if (s.size() == 4) return Digits(s);
  const size_t colon = s.find(':');
  return colon != std::string_view::npos && colon >= 1 && colon <= 2 && s.size() == colon + 3 &&
         Digits(s.substr(0, colon)) && Digits(s.substr(colon + 1));
}

// A long listing's line: `-rw-r--r--  1 owner [group]  size Mon dd hh:mm name`.
// Its type (the mode's first character) and the name as it stands (a
// path, a link's `-> target`), or a 0 type when it is none.
struct Listed {
  char type = 0;
  std::string_view name;
  std::string_view size;
  std::string_view date;  // `Apr 22 16:40`, `Mar  3  1994`
};

Listed ListedLine(std::string_view line) {
  constexpr size_t kModeBytes = 10;
  constexpr size_t kFields = 7;  // links, owner, group, size, month, day, time
  if (line.size() <= kModeBytes ||
      std::string_view("-dlbcps").find(line[0]) == std::string_view::npos)
    return {};
  for (size_t at = 1; at < kModeBytes; ++at)
    if (std::string_view("rwxsStT-").find(line[at]) == std::string_view::npos) return {};
  size_t at = kModeBytes;
  if (line[at] == '+' || line[at] == '.' || line[at] == '@') ++at;
  std::array<std::string_view, kFields> fields;
  std::array<size_t, kFields> ends{};
  for (size_t field = 0; field < kFields; ++field) {
    const size_t from = SkipBlanks(line, at);
    if (from == at || from >= line.size()) break;
    fields[field] = Token(line, from);
    at = ends[field] = from + fields[field].size();
  }
  // Without a group, the month comes a field earlier.
  const size_t month = Month(fields[3]) ? 3 : 4;
  if (!Digits(fields[0]) || !Digits(fields[month - 1]) || !Month(fields[month]) ||
      !Digits(fields[month + 1]) || fields[month + 1].size() > 2 || !TimeOrYear(fields[month + 2]))
    return {};
  at = ends[month + 2];
  const size_t name = SkipBlanks(line, at);
  if (name == at || name >= line.size()) return {};
  size_t end = line.size();
  while (end > name && line[end - 1] == ' ') --end;
  const size_t date = ends[month] - fields[month].size();
  return {line[0], line.substr(name, end - name), fields[month - 1],
          line.substr(date, ends[month + 2] - date)};
}

constexpr char kCtrlZ = 26;  // a list's text may end right after a column

// A column of a CP/M directory's line: `NAME    .EXT  size`, the name and
// extension padded to 8 and 3 characters, a size in records or kilobytes.
struct DirectoryColumn {
  std::string_view base;       // the name's blanks after it left out
  std::string_view extension;  // likewise
  std::string_view size;       // `106r`
  size_t end = 0;              // where it ends in the line; 0 for no column
};

std::string_view Unpadded(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

DirectoryColumn DirectoryColumnAt(std::string_view line, size_t at) {
  constexpr size_t kBaseBytes = 8;
  constexpr size_t kExtensionBytes = 3;
  if (at + kBaseBytes + 1 + kExtensionBytes >= line.size() || line[at + kBaseBytes] != '.' ||
      line[at] == ' ')
    return {};
  const size_t from = SkipBlanks(line, at + kBaseBytes + 1 + kExtensionBytes);
  const size_t digits = Run(line, from, kDigit);
  const size_t unit = from + digits;
  if (digits == 0 || unit >= line.size() || (line[unit] != 'r' && line[unit] != 'k') ||
      (unit + 1 < line.size() && line[unit + 1] != ' ' && line[unit + 1] != kCtrlZ))
    return {};
  return {Unpadded(line.substr(at, kBaseBytes)),
          Unpadded(line.substr(at + kBaseBytes + 1, kExtensionBytes)),
          line.substr(from, digits + 1), unit + 1};
}

constexpr std::string_view kColumnGap = " : ";

// Calls `each` with every column of a CP/M directory's line, in order; how
// many there were.
template <typename Each>
size_t ForEachDirectoryColumn(std::string_view line, Each each) {
  size_t columns = 0;
  for (size_t at = 0;; at += kColumnGap.size()) {
    const DirectoryColumn column = DirectoryColumnAt(line, at);
    if (column.end == 0) return columns;
    each(column);
    ++columns;
    at = column.end;
    if (line.substr(at, kColumnGap.size()) != kColumnGap) return columns;
  }
}

size_t DirectoryColumns(std::string_view line) {
  return ForEachDirectoryColumn(line, [](const DirectoryColumn&) {});
}

// Where a section of a library's or an archive's members begins.
bool MembersHeading(std::string_view line) {
  return line.starts_with("Library directory for ") || line.starts_with("Archive directory for ");
}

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

EntryColumns EntryLayout::Columns(std::string_view line) const {
  EntryColumns columns;
  columns.name = Name(line);
  if (kind_ == Kind::kLongListing && !columns.name.empty()) {
    const Listed listed = ListedLine(line);
    columns.size = listed.size;
    columns.date = listed.date;
    return columns;
  }
  size_t at = 0;
  if (columns.name.empty()) {
    // A line that is no entry, reported where every line takes part.
    at = LeadingBlanks(line);
    columns.name = line.substr(at, WordAt(line, at));
    at += columns.name.size();
  } else {
    at = static_cast<size_t>(columns.name.data() - line.data()) + columns.name.size();
    if (at < line.size() && line[at] == '.') ++at;  // a trailing dot, not part of the name
  }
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

std::string_view EntryLayout::FirstColumnName(std::string_view line) const {
  const size_t indent = LeadingBlanks(line);
  if (indent == line.size()) return {};
  // A name may start with a dot, as a Unix file's, only with a size and a
  // date after it.
  const size_t hidden = line[indent] == '.' ? 1 : 0;
  const NameRun name = ReadName(line, indent + hidden);
  if (name.base == 0) return {};
  const size_t end = indent + hidden + name.Length();
  if (end < line.size() && !Is(line[end], kGap)) return {};
  const std::string_view text =
      line.substr(indent, hidden).empty()
          ? NameText(line, indent, name)
          : line.substr(indent, hidden + NameText(line, indent + 1, name).size());
  // The common case first, and in a list of sizes a size's first digit is
  // enough for an 8.3 name: the rule runs on every line.
  if (indent == 0 && !hidden && name.Short()) {
    if (!sized_) return text;
    const size_t size = end + Run(line, end, kGap);
    return size > end && size < line.size() && Is(line[size], kDigit) ? text : std::string_view();
  }
  const bool dot_and_extension = name.dot && name.extension > 0;
  const size_t gap = Run(line, end, kGap);
  const bool size_and_date = gap > 0 && SizeAndDateAt(line, end + gap);
  if (sized_ || hidden) return size_and_date ? text : std::string_view();
  if (indent == 0 && dot_and_extension && name.more == 0 && TabIn(line.substr(end, gap)))
    return text;
  if (size_and_date) return text;
  // The text column: blanks up to it, or nothing more on the line.
  if (indent == 0 && name.more == 0 && column_ > end &&
      (end + gap == column_ || (end + gap == line.size() && BlanksIn(line.substr(end)))) &&
      !TabIn(line.substr(end, gap)))
    return text;
  if (indent == 0 && name.more == 0 && dash_ && line.substr(end, kDash.size()) == kDash)
    return text;
  return {};
}

std::string_view EntryLayout::CatalogueName(std::string_view line) const {
  if (line.empty() || line[0] == ' ' || !CatalogueNumber(Token(line, 0))) return {};
  if (Token(line, 0).size() >= column_ ||
      !BlanksIn(line.substr(Token(line, 0).size(), column_ - Token(line, 0).size())))
    return {};
  const NameRun name = ReadName(line, column_);
  const size_t end = column_ + name.Length();
  if (name.base == 0 || (end < line.size() && !Is(line[end], kGap))) return {};
  return NameText(line, column_, name);
}

// A line of a several-names list as NameLines wrote it: a name at the
// start, its size in records or kilobytes after blanks.
std::string_view DirectoryName(std::string_view line) {
  if (line.empty() || line[0] == ' ') return {};
  const NameRun name = ReadName(line, 0);
  const size_t end = name.Length();
  const size_t size = SkipBlanks(line, end);
  const size_t digits = Run(line, size, kDigit);
  const size_t unit = size + digits;
  if (name.base == 0 || size == end || digits == 0 || unit >= line.size() ||
      (line[unit] != 'r' && line[unit] != 'k') || (unit + 1 < line.size() && line[unit + 1] != ' '))
    return {};
  return NameText(line, 0, name);
}

std::string_view EntryLayout::Name(std::string_view line) const {
  switch (kind_) {
    case Kind::kFirstColumn:
      return FirstColumnName(line);
    case Kind::kCatalogue:
      return CatalogueName(line);
    case Kind::kLongListing: {
      const Listed listed = ListedLine(line);
      if (listed.type != '-') return {};
      const size_t slash = listed.name.rfind('/');
      return slash == std::string_view::npos ? listed.name : listed.name.substr(slash + 1);
    }
    case Kind::kSeveralNames:
      return DirectoryName(line);
    case Kind::kNoNameColumn:
      break;
  }
  return {};
}

std::string_view EntryLayout::problem() const {
  return kind_ == Kind::kNoNameColumn ? "no name column found" : "";
}

void NameLines::Take(std::string_view text, std::string& out) {
  held_.append(text);
  std::string_view rest = held_;
  for (;;) {
    const size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) break;
    // A CR LF or LF CR pair is one line end: wait for the byte after one.
    if (end + 1 == rest.size()) break;
    const size_t pair =
        rest[end + 1] != rest[end] && (rest[end + 1] == '\r' || rest[end + 1] == '\n');
    Line(rest.substr(0, end), out);
    out.append(rest.substr(end, 1 + pair));
    rest.remove_prefix(end + 1 + pair);
  }
  held_.erase(0, held_.size() - rest.size());
}

void NameLines::Finish(std::string& out) {
  std::string_view rest = held_;
  const size_t end = rest.find_first_of("\r\n");
  if (end != std::string_view::npos) {
    Line(rest.substr(0, end), out);
    rest.remove_prefix(end);
  } else {
    Line(rest, out);
    rest = {};
  }
  out.append(rest);
  held_.clear();
}

void NameLines::Line(std::string_view line, std::string& out) {
  if (MembersHeading(line)) {
    in_members_ = true;
    out.append(line);
    return;
  }
  const bool columns = DirectoryColumns(line) > 0;
  // A section of members ends at a blank line, and in a directory at any
  // line that is no directory line.
  if (in_members_ && (BlanksIn(line) || (split_ && !columns))) in_members_ = false;
  if (in_members_) {
    out += '\t';
    out.append(line);
    return;
  }
  if (!split_ || !columns) {
    out.append(line);
    return;
  }
  bool first = true;
  size_t end = 0;
  ForEachDirectoryColumn(line, [&](const DirectoryColumn& column) {
    end = column.end;
    if (!first) out.append("\r\n");
    first = false;
    out.append(column.base);
    if (!column.extension.empty()) {
      out += '.';
      out.append(column.extension);
    }
    out += ' ';
    out.append(column.size);
  });
  // What follows the last column, a Ctrl-Z, stays for the import.
  const size_t rest = line.find_first_not_of(" :", end);
  if (rest != std::string_view::npos) out.append(line.substr(rest));
}

// Counts, over the head's lines, the lines of each layout, and for the
// two that have one, the column their names or texts stand at; a layout
// other than names in the first column needs a third of the lines, and a
// column half of the lines that have one.
EntryLayout EntryLayout::Read(std::string_view head) {
  constexpr size_t kWidth = 70;
  constexpr size_t kFewest = 5;
  std::array<uint32_t, kWidth + 1> text_columns{};
  std::array<uint32_t, kWidth + 1> name_columns{};
  size_t lines = 0, listed = 0, directory = 0, short_names = 0, catalogued = 0, dashed = 0,
         named = 0, sized = 0, headings = 0;
  while (!head.empty()) {
    const size_t end = head.find_first_of("\r\n");
    std::string_view line = head.substr(0, std::min(end, kWidth));
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) continue;
    ++lines;
    if (ListedLine(line).type != 0) ++listed;
    if (DirectoryColumns(line) >= 2) ++directory;
    if (MembersHeading(line)) ++headings;
    const std::string_view first = Token(line, 0);
    if (!first.empty() && CatalogueNumber(first)) {
      const size_t column = SkipBlanks(line, first.size());
      if (column > first.size() && column < line.size()) {
        ++name_columns[column];
        ++catalogued;
      }
    }
    const NameRun name = ReadName(line, 0);
    if (name.base > 0 && name.Short()) {
      const size_t after = name.Length();
      ++named;
      if (line.substr(after, kDash.size()) == kDash) ++dashed;
      const size_t gap = Run(line, after, kGap);
      if (gap > 0 && SizeAndDateAt(line, after + gap)) ++sized;
      const size_t column = SkipBlanks(line, after);
      if (column > after && column < line.size()) {
        ++text_columns[column];
        ++short_names;
      }
    }
  }
  const auto most = [](const std::array<uint32_t, kWidth + 1>& columns) {
    return static_cast<size_t>(std::max_element(columns.begin(), columns.end()) - columns.begin());
  };
  EntryLayout layout;
  const size_t name_column = most(name_columns);
  const size_t text_column = most(text_columns);
  const bool dash = dashed >= kFewest && dashed * 2 >= named;
  const bool all_sized = sized >= kFewest && sized * 1000 >= named * 999;
  if (listed >= kFewest && listed * 3 >= lines)
    layout = {Kind::kLongListing, 0};
  else if (directory >= kFewest && directory * 3 >= lines)
    layout = {Kind::kSeveralNames, 0};
  // Read as names in the first column, such a list would give its
  // catalogue numbers as names.
  else if (catalogued >= kFewest && catalogued * 3 >= lines)
    layout = name_columns[name_column] * 2 >= catalogued
                 ? EntryLayout(Kind::kCatalogue, name_column)
                 : EntryLayout(Kind::kNoNameColumn, 0);
  else if (short_names >= kFewest && text_columns[text_column] * 2 >= short_names)
    layout = {Kind::kFirstColumn, text_column, dash, all_sized};
  else
    layout = {Kind::kFirstColumn, 0, dash, all_sized};
  layout.members_ = headings > 0;
  return layout;
}

}  // namespace quendral
