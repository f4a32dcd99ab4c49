// The check of the LZH, LBR and crunched decoders (tests/fuzz/lzh_check.h)
// on the fuzz target's corpus and regressions.
#include "../fuzz/lzh_check.h"

#include <gtest/gtest.h>

#include "support/fuzz_inputs.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(LzhCheck, FuzzInputs) {
  const auto inputs = test::FuzzInputs("lzh");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::CheckLzhDecoders(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
