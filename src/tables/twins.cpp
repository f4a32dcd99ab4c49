#include "tables/twins.h"

#include <string>
#include <utility>

namespace quendral {

namespace {

constexpr std::string_view kArchiveExtensions[] = {"LBR", "ARK", "ARC", "ZIP",
                                                   "LZH", "ZOO", "PAK", "ARJ"};

// The letters that stand in the middle of a squeezed (Q), crunched (Z) or
// LZH-crunched (Y) file's extension.
bool IsPackedMark(char ch) { return ch == 'Q' || ch == 'Z' || ch == 'Y'; }

std::string_view WithoutBlanks(std::string_view key) {
  const size_t end = key.find_last_not_of(' ');
  return key.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// A packed file's extension: of three letters the middle one becomes the
// mark (TXT, TQT); of two the second (ME, MZ); of one the mark is appended
// (C, CZ); no extension becomes three marks (QQQ). Two extensions are
// twins when one is a packed form of the other or both are packed forms
// of one extension.
// The extension a file of no extension gets packed: QQQ, ZZZ or YYY.
bool IsAllMarks(std::string_view extension) {
  return extension.size() == 3 && IsPackedMark(extension[0]) && extension[1] == extension[0] &&
         extension[2] == extension[0];
}

// A packed file's extension: of three letters the middle one becomes the
// mark (TXT, TQT); of two the second (ME, MZ); of one the mark is appended
// (C, CZ); no extension becomes three marks (QQQ). Two extensions are
// twins when one is a packed form of the other or both are packed forms
// of one extension.
bool PackedTwins(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() == 3 && IsAllMarks(b) && (a.empty() || IsAllMarks(a))) return true;
  if (a.size() == 3 && b.size() == 3)
    return a[0] == b[0] && a[2] == b[2] && (IsPackedMark(a[1]) || IsPackedMark(b[1]));
  if (a.size() == 2 && b.size() == 2)
    return a[0] == b[0] && (IsPackedMark(a[1]) || IsPackedMark(b[1]));
  if (a.size() == 1 && b.size() == 2) return a[0] == b[0] && IsPackedMark(b[1]);
  return false;
}

// A name's base name and extension; a name without a dot, or ending in
// one, has an empty extension.
std::pair<std::string_view, std::string_view> BaseAndExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool IsArchiveExtension(std::string_view extension) {
  for (std::string_view archive : kArchiveExtensions)
    if (extension == archive) return true;
  return false;
}

bool AreTwins(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const auto [a_base, a_extension] = BaseAndExtension(a);
  const auto [b_base, b_extension] = BaseAndExtension(b);
  return !a_base.empty() && a_base == b_base && TwinExtensions(a_extension, b_extension);
}

bool TwinExtensions(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const bool a_archive = IsArchiveExtension(a), b_archive = IsArchiveExtension(b);
  if (a_archive || b_archive) return a_archive && b_archive;
  return PackedTwins(a, b);
}

bool HasTwin(const KeyIndex& lookup, std::string_view key, const std::vector<bool>* counted) {
  const std::string_view name = WithoutBlanks(key);
  // Twins share the base name and its dot: they stand together in the
  // index, from the first key that starts with both. A file of no
  // extension stands before its dot, and may be the twin of one packed
  // into QQQ, ZZZ or YYY: those start from the base name alone.
  const auto [base, extension] = BaseAndExtension(name);
  const bool may_lack_extension = extension.empty() || IsAllMarks(extension);
  const std::string_view together = may_lack_extension ? base : name.substr(0, base.size() + 1);
  if (together.empty()) return false;  // no name: nothing to find it by
  for (size_t pos = lookup.LowerBound(together); pos < lookup.size(); ++pos) {
    const std::string_view other = lookup.Key(pos);
    if (!other.starts_with(together)) break;
    if (counted && !(*counted)[lookup.RecNo(pos) - 1]) continue;
    if (AreTwins(name, WithoutBlanks(other))) return true;
  }
  return false;
}

}  // namespace quendral
