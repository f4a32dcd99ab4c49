/*
 * Compares TITLESTR, XORSTR and SHADOWSTR with exact expected bytes, including zero bytes and
 * codes above 127. The first two come in two forms, and the tests check both the returned string
 * and the argument afterwards: a modifiable string is changed in place, other arguments are left
 * alone. Both stop at the first zero byte of the text, whereas SHADOWSTR works through the whole
 * string.
 */
#include "textutil/textutil.h"

#include <gtest/gtest.h>

#include <string>

namespace quendral {
namespace {

using namespace std::string_literals;

// A letter is capitalised at the start and after a blank, a hyphen or a full stop. An apostrophe,
// comma, slash, underscore or tab doesn't start a word, and a digit uses up the word start, hence
// "3rd". Other letters become small, and the bytes above 127 pass unchanged.
TEST(Titlestr, WordInitialCapitals) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"ROCK'N ROLL", "Rock'n Roll"},
      {"HIGH-SPEED DISK.UTILS", "High-Speed Disk.Utils"},
      {"3RD AVENUE", "3rd Avenue"},
      {"   leading blanks", "   Leading Blanks"},
      {"two  \t BLANKS", "Two  \t Blanks"},
      {"mIxEd cAsE", "Mixed Case"},
      {"a,b/c_d\te'f", "A,b/c_d\te'f"},
      {"-x.y z", "-X.Y Z"},
      {"\x80\x81 \x9a\xa4", "\x80\x81 \x9a\xa4"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TITLESTR(std::string_view(c.text)), c.expected) << c.text;
}

TEST(Titlestr, EndsAtFirstZeroByte) {
  // The s suffix keeps the bytes behind the zero; a plain literal would be cut there before the
  // call.
  const std::string text = "ab\0CD"s;
  EXPECT_EQ(TITLESTR(text), "Ab");

  std::string variable = "ab\0CD"s;
  EXPECT_EQ(TITLESTR(variable), "Ab");
  // The result ends at the zero byte, but the variable keeps its length and its untouched tail.
  EXPECT_EQ(variable, "Ab\0CD"s);
}

TEST(Titlestr, VariableIsTransformedInPlace) {
  std::string variable = "SHAREWARE GAMES";
  const std::string result = TITLESTR(variable);
  EXPECT_EQ(result, "Shareware Games");
  EXPECT_EQ(variable, result);

  const std::string constant = "SHAREWARE GAMES";
  EXPECT_EQ(TITLESTR(constant), "Shareware Games");
  EXPECT_EQ(constant, "SHAREWARE GAMES");
}

// Builds strings from numeric codes, avoiding hex escapes, which would swallow any hex digit that
// follows them.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int code : codes) s += static_cast<char>(code);
  return s;
}

// A result of 0 is stored as 255, since a zero byte would end the string: "A" with key "A" gives
// 255. Going back, a 255 in the text is taken as 0, and 0 ^ 0x41 is "A" again. The key repeats
// over longer text, so the third byte of the fourth case below is 0x03 ^ 0x10 = 0x13. An empty key
// changes nothing, not even a 255.
TEST(Xorstr, CasesOfTextAndKey) {
  struct Case {
    const char* name;
    std::string text, key, expected;
  } cases[] = {
      {"equal bytes give 255", "A", "A", Bytes({255})},
      {"255 with the same key gives it back", Bytes({255}), "A", "A"},
      {"empty key leaves text, 255 included", "ab"s + Bytes({255}), "", "ab"s + Bytes({255})},
      {"empty text", "", "KEY", ""},
      {"key repeats", "\x01\x02\x03\x04\x05", "\x10\x20", "\x11\x22\x13\x24\x15"},
      {"longer key uses its first bytes", "\x01\x02", "\x10\x20\x30\x40", "\x11\x22"},
      {"key ends at its zero byte", "\x01\x02\x03", "\x10\0\x40"s, "\x11\x12\x13"},
      {"text ends at its zero byte", "\x01\0\x02"s, "\x10", "\x11"},
      {"key of only a zero byte is empty", "a"s + Bytes({255}), "\0\x40"s, "a"s + Bytes({255})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XORSTR(std::string_view(c.text), c.key), c.expected) << c.name;
}

TEST(Xorstr, SecondPassRestoresText) {
  // The closing 255 survives as well: it falls on the key's "t" (0x74), becomes 0 ^ 0x74 = 0x74,
  // and the second pass turns 0x74 ^ 0x74 = 0 into 255.
  const std::string text = "The quick brown fox, 1994. \x81\xfe"s + Bytes({255});
  const std::string key = "Secret";
  const std::string scrambled = XORSTR(text, key);
  EXPECT_EQ(scrambled.size(), text.size());
  EXPECT_EQ(scrambled.find('\0'), std::string::npos);
  EXPECT_EQ(XORSTR(scrambled, key), text);
}

TEST(Xorstr, SecondPassYieldsKeyByteWhereFirstGave255) {
  // 0xBE ^ 0x41 is 0xFF: the scrambled byte is 255 either way, so the
  // second pass cannot tell it from a 0 and gives the key byte back.
  const std::string text = "x\xBEy";
  const std::string key = "AAA";
  const std::string twice = XORSTR(XORSTR(text, key), key);
  EXPECT_EQ(twice, "xAy");
}

TEST(Xorstr, VariableIsTransformedKeyIsNot) {
  std::string variable = "Hello";
  std::string key = "k3y";
  const std::string result = XORSTR(variable, key);
  EXPECT_EQ(variable, result);
  EXPECT_NE(result, "Hello");
  EXPECT_EQ(key, "k3y");
  EXPECT_EQ(XORSTR(variable, key), "Hello");
  EXPECT_EQ(variable, "Hello");

  // Only the byte before the zero changes, 0x01 ^ 0x10 = 0x11; the 0x02 behind it stays.
  std::string with_zero = "\x01\0\x02"s;
  EXPECT_EQ(XORSTR(with_zero, "\x10"), "\x11");
  EXPECT_EQ(with_zero, "\x11\0\x02"s);

  const std::string constant = "Hello";
  XORSTR(constant, key);
  EXPECT_EQ(constant, "Hello");
}

// A modifiable string picks the in-place form; literals, const strings and
// temporaries the value form.
TEST(Textutil, OverloadChoice) {
  std::string variable = "abc";
  EXPECT_EQ(TITLESTR("abc"), "Abc");
  EXPECT_EQ(TITLESTR(std::string("abc")), "Abc");
  EXPECT_EQ(variable, "abc");
  TITLESTR(variable);
  EXPECT_EQ(variable, "Abc");
  EXPECT_EQ(XORSTR("A", "A"), Bytes({255}));
  EXPECT_EQ(XORSTR(std::string("A"), "A"), Bytes({255}));
}

// Attributes from 1 to 75 are used and others become 3. Fractions are cut off, so 3.9 gives 3 by
// truncation. 65541 comes down to 5, but 300 isn't reduced to its low byte: that would be 44, a
// valid attribute, and not the expected 3.
TEST(Shadowstr, AttributeRules) {
  struct Case {
    double attribute;
    int expected;
  } cases[] = {{0, 3}, {76, 3}, {-1, 3}, {300, 3}, {1, 1}, {75, 75}, {3.9, 3}, {65536 + 5, 5}};
  for (const Case& c : cases) {
    // The literal is split because "\x07b" would be read as the single byte 0x7B.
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

// Characters and attributes alternate, so a lone character has no attribute to change, and five
// bytes have two, at indexes 1 and 3.
TEST(Shadowstr, OddAndEmptyStrings) {
  EXPECT_EQ(SHADOWSTR("", 3), "");
  EXPECT_EQ(SHADOWSTR("x", 3), "x");
  std::string zeros(5, '\0');
  std::string shaded = SHADOWSTR(zeros, 9);
  ASSERT_EQ(shaded.size(), 5u);
  EXPECT_EQ(shaded, std::string("\0\x09\0\x09\0", 5));
}

}  // namespace
}  // namespace quendral
