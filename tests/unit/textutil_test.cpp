#include "textutil/textutil.h"

#include <gtest/gtest.h>

#include "textutil/strfuncs.h"

namespace quendral {
namespace {

TEST(Shadowstr, AttributeRules) {
  struct Case {
    double attribute;
    int expected;
  } cases[] = {{0, 3}, {76, 3}, {-1, 3}, {300, 3}, {1, 1}, {75, 75}, {3.9, 3}, {65536 + 5, 5}};
  for (const Case& c : cases) {
    std::string s = SHADOWSTR(std::string("a\x07"
                                          "b\x07",
                                          4),
                              c.attribute);
    EXPECT_EQ(static_cast<unsigned char>(s[1]), c.expected) << "attribute " << c.attribute;
    EXPECT_EQ(static_cast<unsigned char>(s[3]), c.expected) << "attribute " << c.attribute;
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'b');
  }
}

TEST(Shadowstr, OddAndEmptyStrings) {
  EXPECT_EQ(SHADOWSTR("", 3), "");
  EXPECT_EQ(SHADOWSTR("x", 3), "x");
  std::string zeros(5, '\0');
  std::string shaded = SHADOWSTR(zeros, 9);
  ASSERT_EQ(shaded.size(), 5u);
  EXPECT_EQ(shaded, std::string("\0\x09\0\x09\0", 5));
}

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
  EXPECT_EQ(AT(".", "FOO.ZIP"), 4);
  EXPECT_EQ(AT(".", "FOO"), 0);
  EXPECT_EQ(UPPER("abz\x84{"), "ABZ\x84{");
  EXPECT_EQ(STR(50, 4), "  50");
  EXPECT_EQ(STR(99.9, 4), "  99");
  EXPECT_EQ(DTOC(2026, 1, 5), "01/05/26");
}

}  // namespace
}  // namespace quendral
