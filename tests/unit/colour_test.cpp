#include "services/colour.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

TEST(ColourString, ParsesItems) {
  struct Case {
    const char* item;
    int attribute;
  } cases[] = {
      {"GB+/B", 0x1B},
      {"N/BG", 0x30},
      {"W+/N", 0x0F},
      {"N/W", 0x70},
      {"R/N", 0x04},
      {"B/N", 0x01},
      {"RB/GR", 0x65},
      {"W*/B", 0x97},
      {"GR+/R", 0x4E},
      {"n/w", 0x70},
      // A '+' on the background leaves the foreground as it is; a '*' on
      // either side makes the whole item blink.
      {"N/W+", 0x70},
      {"GR/B+", 0x16},
      {"N/W*", 0xF0},
      {"W+*/B", 0x9F},
      {"GR*/B+", 0x96},
  };
  for (const Case& c : cases) {
    Attribute attr = 0;
    ASSERT_TRUE(ParseColourItem(c.item, attr)) << c.item;
    EXPECT_EQ(attr, c.attribute) << c.item;
  }
}

}  // namespace
}  // namespace quendral
