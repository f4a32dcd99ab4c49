/*
 * Reads a NUL-terminated name field and keeps only the name proper. The NUL is found first and
 * alone fixes `after`, so a comment, a date stamp or an overlong extension ends the name without
 * moving the place where the header goes on.
 */
#include "archives/cpmname.h"

#include <algorithm>

namespace quendral::archives {
namespace {

constexpr std::uint8_t kDateStamp = 0x01;
constexpr std::size_t kExtension = 3;

bool EndsTheName(char c) { return c == '[' || c < ' '; }

}  // namespace

Decoded ReadCpmStoredName(Bytes file, std::size_t at, std::string& name, std::size_t& after) {
  name.clear();
  const auto field = file.subspan(std::min(at, file.size()));
  const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
  if (nul == field.end()) return Damaged("cut short in the stored name");
  after = at + static_cast<std::size_t>(nul - field.begin()) + 1;
  std::size_t extension = 0;
  bool in_extension = false;
  for (auto byte = field.begin(); byte != nul && *byte != kDateStamp; ++byte) {
    const char c = static_cast<char>(*byte & 0x7F);
    // "FILE.TEXT" stops here at the last T and gives "FILE.TEX".
    if (EndsTheName(c) || (in_extension && extension == kExtension)) break;
    if (in_extension) ++extension;
    in_extension = in_extension || c == '.';
    name += c;
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return {};
}

}  // namespace quendral::archives
