// The whole list job's check (tests/fuzz/listjob_check.h) on the fuzz
// target's corpus and regressions.
#include "../fuzz/listjob_check.h"

#include <gtest/gtest.h>

#include "support/fuzz_inputs.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(ListJobCheck, FuzzInputs) {
  const auto inputs = test::FuzzInputs("listjob");
  ASSERT_FALSE(inputs.empty());
  test::TempDir dir;
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::CheckListJob(test::ReadFile(input.string())), "") << input;
}

}  // namespace
}  // namespace quendral
