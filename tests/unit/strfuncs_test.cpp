/*
 * Checks the string functions on ordinary values and at their edges: counts below zero give an
 * empty string, and STR cuts a fraction instead of rounding it.
 */
#include "textutil/strfuncs.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

TEST(StrFuncs, Basics) {
  EXPECT_EQ(SPACE(3), "   ");
  EXPECT_EQ(SPACE(-2), "");
  EXPECT_EQ(REPLICATE("ab", 2), "abab");
  EXPECT_EQ(REPLICATE("ab", -1), "");
  EXPECT_EQ(TRIM("  a b  "), "  a b");
  EXPECT_EQ(LTRIM(" \t\r\nx "), "x ");
  EXPECT_EQ(ALLTRIM("  a  "), "a");
  EXPECT_EQ(LEFT("abc", 5), "abc");
  EXPECT_EQ(LEFT("abc", -1), "");
  EXPECT_EQ(RIGHT("abc", 2), "bc");
  // Positions count from 1, which leaves 0 for not found.
  EXPECT_EQ(AT(".", "FOO.ZIP"), 4);
  EXPECT_EQ(AT(".", "FOO"), 0);
  EXPECT_EQ(UPPER("abz\x84{"), "ABZ\x84{");
  EXPECT_EQ(STR(50, 4), "  50");
  EXPECT_EQ(STR(99.9, 4), "  99");
  EXPECT_EQ(DTOC(2026, 1, 5), "01/05/26");
}

}  // namespace
}  // namespace quendral
