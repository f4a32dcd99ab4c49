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

}  // namespace quendral
