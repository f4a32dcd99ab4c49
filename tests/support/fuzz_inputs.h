// The inputs a fuzz target's check is replayed on without a fuzzer: its
// seed corpus (tests/fuzz/corpus/<target>/) and every input it once failed
// on (tests/fuzz/regressions/<target>/), so that a fault a fuzz run found
// stays found.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quendral::test {

inline std::vector<std::filesystem::path> FuzzInputs(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path fuzz_dir = fs::path(QUENDRAL_SOURCE_DIR) / "tests" / "fuzz";
  std::vector<fs::path> inputs;
  for (const fs::path& dir : {fuzz_dir / "corpus" / target, fuzz_dir / "regressions" / target}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace quendral::test
