#include "textutil/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace quendral {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    int code;
    char32_t unicode;
    char ascii;
  } cases[] = {
      {0, U' ', ' '},        {1, U'\u263A', 'o'},   {3, U'\u2665', 'o'},   {24, U'\u2191', '^'},
      {32, U' ', ' '},       {'A', U'A', 'A'},      {'~', U'~', '~'},      {127, U'\u2302', '^'},
      {128, U'\u00C7', 'C'}, {130, U'\u00E9', 'e'}, {142, U'\u00C4', 'A'}, {176, U'\u2591', ':'},
      {177, U'\u2592', '%'}, {178, U'\u2593', '#'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'},
      {187, U'\u2557', '+'}, {188, U'\u255D', '+'}, {191, U'\u2510', '+'}, {192, U'\u2514', '+'},
      {196, U'\u2500', '-'}, {197, U'\u253C', '+'}, {200, U'\u255A', '+'}, {201, U'\u2554', '+'},
      {205, U'\u2550', '='}, {218, U'\u250C', '+'}, {219, U'\u2588', '#'}, {223, U'\u2580', '#'},
      {224, U'\u03B1', 'a'}, {225, U'\u00DF', 'B'}, {241, U'\u00B1', '+'}, {254, U'\u25A0', '#'},
      {255, U' ', ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uint32_t{Cp437ToUnicode(static_cast<uint8_t>(c.code))}, uint32_t{c.unicode})
        << "code " << c.code;
    EXPECT_EQ(Cp437ToAscii(static_cast<uint8_t>(c.code)), c.ascii) << "code " << c.code;
  }
}

TEST(Cp437, EveryCodeHasAGlyphAndAnAsciiStandIn) {
  std::set<char32_t> seen;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const auto ch = static_cast<uint8_t>(code);
    const char ascii = Cp437ToAscii(ch);
    EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "code " << code;
    const char32_t u = Cp437ToUnicode(ch);
    // Besides 0 to 31 this shuts out 127 and 0x80 to 0x9F, the control codes that a terminal might
    // act on instead of drawing.
    EXPECT_TRUE(u >= 32 && (u < 127 || u >= 0xA0)) << "code " << code << " shows a control";
    // Codes 0, 32 and 255 all show a blank, so they are left out of the uniqueness check. Any
    // other repeat would make the reverse lookup ambiguous.
    if (code != 0 && code != 32 && code != 255) {
      EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares its glyph";
    }
  }
}

// The stand-ins keep apart what the screens put side by side: the shaded
// background and the bar's filled cells, double frames and single lines.
TEST(Cp437, AsciiStandInsKeepThePictureReadable) {
  EXPECT_EQ(Cp437ToAscii(176), ':') << "light shade";
  // Only the difference matters here: either character may change as long as the two stay
  // distinct.
  EXPECT_NE(Cp437ToAscii(176), Cp437ToAscii(219)) << "empty and filled bar cells";
  EXPECT_NE(Cp437ToAscii(176), Cp437ToAscii(177)) << "light and medium shade";
  EXPECT_NE(Cp437ToAscii(177), Cp437ToAscii(178)) << "medium and dark shade";
  EXPECT_EQ(Cp437ToAscii(205), '=') << "double horizontal";
  EXPECT_NE(Cp437ToAscii(205), Cp437ToAscii(196)) << "double and single horizontal";
  for (int corner : {201, 187, 188, 200})
    EXPECT_EQ(Cp437ToAscii(static_cast<uint8_t>(corner)), '+');
}

// Latin-1 cannot hold every glyph. A code with no counterpart passes through as the same byte, so
// 0xb0 stays 0xb0, while UTF-8 output spells the shade out in three bytes.
TEST(Cp437, TypedTextBackInTheTerminalsEncoding) {
  struct Case {
    const char* cp437;
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"ALLFILES.TXT", "ALLFILES.TXT", "ALLFILES.TXT"},
      {"CAF\x82.TXT", "CAF\xc3\xa9.TXT", "CAF\xe9.TXT"},             // e acute
      {"\x8e\x99\x9a", "\xc3\x84\xc3\x96\xc3\x9c", "\xc4\xd6\xdc"},  // A O U umlaut
      {"\xff", "\xc2\xa0", "\xa0"},                                  // no-break space
      {"\x98", "\xc3\xbf", "\xff"},      // y umlaut: U+00FF, Latin-1's last code
      {"\xb0", "\xe2\x96\x91", "\xb0"},  // a shade has no Latin-1 code: left alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8) << c.cp437;
    EXPECT_EQ(Cp437ToLatin1(c.cp437), c.latin1) << c.cp437;
  }
  // The inverse of reading keys: every code a UTF-8 key gives comes back as that key.
  for (int code = 128; code < 256; ++code) {
    std::string utf8;
    // Cp437ToUnicode gives a plain space for 255, but the text conversion gives U+00A0, so that
    // one expected value is written by hand.
    AppendUtf8(utf8, code == 255 ? U'\u00A0' : Cp437ToUnicode(static_cast<uint8_t>(code)));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(code))), utf8) << "code " << code;
  }
}

TEST(Cp437, ReverseLookupOfTheUpperHalf) {
  // Stops at 254 because 255 shows as U+0020, which does not lead back to it; its own key, U+00A0,
  // is checked after the loop.
  for (int code = 128; code < 255; ++code) {
    const auto ch = static_cast<uint8_t>(code);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(ch)), ch) << "code " << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 255);
  // 'A' and U+263A do have codes, 65 and 1, but in the lower half, which the lookup does not
  // cover. The others are not in the code page at all.
  for (char32_t absent : {U'A', U'\u263A', U'\u20AC', U'\u00C0', char32_t{0x1F600}})
    EXPECT_EQ(UnicodeToCp437(absent), std::nullopt) << "U+" << std::hex << uint32_t{absent};
}

// One case for each encoded length, one to four bytes. For U+00E9 the top bits 00011 go into 0xC3
// and the low six, 101001, into 0xA9.
TEST(Cp437, Utf8Encoding) {
  struct Case {
    char32_t u;
    const char* bytes;
  } cases[] = {{U'A', "A"},
               {U'\u00E9', "\xc3\xa9"},
               {U'\u2591', "\xe2\x96\x91"},
               {char32_t{0x1F600}, "\xf0\x9f\x98\x80"}};
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, c.u);
    EXPECT_EQ(out, c.bytes) << "U+" << std::hex << uint32_t{c.u};
  }
}

TEST(Cp437, WellFormedUtf8) {
  struct Case {
    const char* text;
    bool utf8;
  };
  // The overlong cases all spell '/' (0x2F) in more bytes than it needs. Accepting them would give
  // one character several encodings.
  const Case cases[] = {
      {"", true},
      {"plain/ascii.lst", true},
      {"k\xC3\xA4se/\xE2\x94\x82/\xF0\x9F\x98\x80", true},  // 2, 3 and 4 bytes
      {"\xF4\x8F\xBF\xBF", true},                           // U+10FFFF
      {"\xC3", false},                                      // cut short
      {"\xE2\x94", false},
      {"\xC0\xAF", false},  // overlong
      {"\xE0\x80\xAF", false},
      {"\xF0\x80\x80\xAF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // a lone continuation
      {"CAF\x81.LBR \xB3", false},  // code page 437
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace quendral
