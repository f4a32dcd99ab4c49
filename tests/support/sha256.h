// SHA-256 as sha256sum prints it, for the tests that hold what a decoder
// gives to the digests a reference tool's output had.
#pragma once

#include <string>
#include <string_view>

namespace quendral::test {

// The digest of `bytes` in 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace quendral::test
