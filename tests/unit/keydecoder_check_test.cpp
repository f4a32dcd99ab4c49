// The key decoder's check (tests/fuzz/keydecoder_check.h) on the fuzz
// target's corpus and regressions.
#include "../fuzz/keydecoder_check.h"

#include <gtest/gtest.h>

#include "support/fuzz_inputs.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(KeyDecoderCheck, FuzzInputs) {
  const auto inputs = test::FuzzInputs("keydecoder");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::CheckKeyDecoder(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
