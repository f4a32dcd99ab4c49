// The real archives of tests/data/archives, read whole for the decoder
// tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quendral::test {

inline std::vector<std::uint8_t> ReadArchiveFile(const std::string& folder,
                                                 const std::string& name) {
  std::ifstream in(std::string(QUENDRAL_SOURCE_DIR) + "/tests/data/archives/" + folder + "/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quendral::test
