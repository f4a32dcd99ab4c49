#include "tables/twins.h"

#include <string>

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

bool PackedTwins(std::string_view a, std::string_view b) {
  return a.size() == 3 && b.size() == 3 && a[0] == b[0] && a[2] == b[2] &&
         (IsPackedMark(a[1]) || IsPackedMark(b[1]));
}

}  // namespace

bool IsArchiveExtension(std::string_view extension) {
  for (std::string_view archive : kArchiveExtensions)
    if (extension == archive) return true;
  return false;
}

bool AreTwins(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const size_t a_dot = a.rfind('.'), b_dot = b.rfind('.');
  if (a_dot == std::string_view::npos || b_dot == std::string_view::npos ||
      a.substr(0, a_dot) != b.substr(0, b_dot))
    return false;
  return TwinExtensions(a.substr(a_dot + 1), b.substr(b_dot + 1));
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
  // index, from the first key that starts with both.
  const size_t dot = name.rfind('.');
  const std::string_view together = dot == std::string_view::npos ? name : name.substr(0, dot + 1);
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
