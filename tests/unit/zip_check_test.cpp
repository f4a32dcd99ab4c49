// The ZIP decoders' check (tests/fuzz/zip_check.h) on the fuzz target's
// corpus and regressions.
#include "../fuzz/zip_check.h"

#include <gtest/gtest.h>

#include "support/fuzz_inputs.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(ZipCheck, FuzzInputs) {
  const auto inputs = test::FuzzInputs("zip");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::CheckZipDecoders(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
