/*
 * Checks the wording of byte counts and of the message naming work files that a stopped run left
 * behind. The message is built from what stands in the current folder, so one test adds files step
 * by step and compares the whole text after each step.
 */
#include "run/leftovers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/tempdir.h"

namespace quendral {
namespace {

TEST(Leftovers, Sizes) {
  // The unit is picked before rounding: 1048575 bytes is 1023.999 KiB, so it gives 1024 KiB, not
  // 1.0 MiB.
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {10189, "10 KiB"},  // 9.95 rounds up to whole units
      {195646, "191 KiB"},
      {1048575, "1024 KiB"},
      {1048576, "1.0 MiB"},
      {1503238554, "1.4 GiB"},
      {~std::uint64_t{0}, "16 EiB"},
  };
  for (const auto& c : cases) {
    char text[16];
    EXPECT_EQ(std::string(text, FormatSize(c.bytes, text)), c.text) << c.bytes;
  }
}

std::string Leftovers() {
  char line[kLeftoversSize];
  return std::string(line, FormatLeftovers(line));
}

TEST(Leftovers, NamesTheWorkFilesThatStand) {
  test::TempDir dir;
  EXPECT_EQ(Leftovers(), "");
  test::WriteFile("TEMP1.DBF", std::string(3000, 'x'));
  // Not ours: another name, another letter case, a folder.
  test::WriteFile("TEMP3.DBF", "x");
  test::WriteFile("temp2.dbf", "x");
  ASSERT_EQ(::mkdir("TEMP2.NTX", 0700), 0);
  EXPECT_EQ(Leftovers(),
            "quendral: the stopped run left its work files in this folder: TEMP1.DBF (2.9 KiB); "
            "the next run here removes it\n");
  test::WriteFile("TEMPSTRU.DBF", std::string(198, 's'));
  test::WriteFile("TEMP1.NTX", std::string(2048, 'k'));
  // The total is of exact bytes: 3000 + 198 + 2048 = 5246, or 5.1 KiB. Names don't come in order
  // of creation.
  EXPECT_EQ(Leftovers(),
            "quendral: the stopped run left its work files in this folder, 5.1 KiB in all: "
            "TEMPSTRU.DBF (198 bytes), TEMP1.DBF (2.9 KiB), TEMP1.NTX (2.0 KiB); the next run "
            "here removes them\n");
}

}  // namespace
}  // namespace quendral
