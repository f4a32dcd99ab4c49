// The fuzz targets' checks replayed on their seed corpus and on every input
// they once failed on (tests/fuzz/regressions/<target>/), so that a fault a
// fuzz run found stays found without a fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../fuzz/keydecoder_check.h"
#include "../fuzz/listjob_check.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

namespace fs = std::filesystem;

// Every input file of `target`, from the corpus and the regressions.
std::vector<fs::path> Inputs(const std::string& target) {
  const fs::path fuzz_dir = fs::path(QUENDRAL_SOURCE_DIR) / "tests" / "fuzz";
  std::vector<fs::path> inputs;
  for (const fs::path& dir : {fuzz_dir / "corpus" / target, fuzz_dir / "regressions" / target}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(FuzzRegression, ListJobInputs) {
  const std::vector<fs::path> inputs = Inputs("listjob");
  ASSERT_FALSE(inputs.empty());
  test::TempDir dir;
  for (const fs::path& input : inputs)
    EXPECT_EQ(fuzzing::CheckListJob(test::ReadFile(input.string())), "") << input;
}

TEST(FuzzRegression, KeyDecoderInputs) {
  const std::vector<fs::path> inputs = Inputs("keydecoder");
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs)
    EXPECT_EQ(fuzzing::CheckKeyDecoder(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
