// SHA-256 of bytes in memory, as lower-case hex: the tests compare what a
// decoder extracts with what a reference tool extracted once.
#pragma once

#include <string>
#include <string_view>

namespace quendral::test {

std::string Sha256Hex(std::string_view data);

}  // namespace quendral::test
