// The ARC decoders' check (tests/fuzz/arc_check.h) on the fuzz target's
// corpus and regressions.
#include "../fuzz/arc_check.h"

#include <gtest/gtest.h>

#include "support/fuzz_inputs.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(ArcCheck, FuzzInputs) {
  const auto inputs = test::FuzzInputs("arc");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::CheckArcDecoders(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
