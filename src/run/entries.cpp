#include "run/entries.h"

#include <cstring>

namespace quendral {

namespace {

constexpr size_t kNameMax = 8;
constexpr size_t kExtensionMax = 3;

bool NameCharacter(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return ch != '\0' && std::strchr("!#$%&'()-@^_`{}~", ch) != nullptr;
}

// The length of the run of name characters at the start of `s`.
size_t NameRun(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && NameCharacter(s[n])) ++n;
  return n;
}

}  // namespace

bool IsEntry(std::string_view line) {
  const size_t name = NameRun(line);
  if (name < 1 || name > kNameMax || name == line.size() || line[name] != '.') return false;
  const std::string_view rest = line.substr(name + 1);
  const size_t extension = NameRun(rest);
  if (extension < 1 || extension > kExtensionMax) return false;
  return extension == rest.size() || rest[extension] == ' ' || rest[extension] == '\t';
}

}  // namespace quendral
