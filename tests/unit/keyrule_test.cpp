/*
 * Runs the plain and the vector form of a key rule on the same lines and requires the same result
 * from both. A rule may shift the line to drop leading white, then writes a key in capitals,
 * padded with blanks, taken from the start of the line. Tables of cases fix the exact results, and
 * random lines compare the forms with each other at several widths. The first tests use the rule
 * that ends a name at a blank or dot, the last one the rule that keeps the whole name.
 */
#include "tables/keyrule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quendral {
namespace {

constexpr size_t kLineWidth = 70;  // the work tables' INPLINE

// Both strings have their full widths, so the padding is compared along with the text.
struct Made {
  std::string line;
  std::string key;
};

// The rule's form `form` on `line` laid over a field of `width` bytes, as
// the import lays it (cut, or padded with blanks).
Made Apply(void (KeyRule::*form)(char*, size_t, char*) const, const std::string& line,
           size_t width = kLineWidth) {
  const KeyRule rule = KeyRule::NameBeforeBlankOrDot();
  // The key starts as question marks, so that a byte the form fails to write shows up where a
  // blank or a letter is expected.
  Made made{line.substr(0, width), std::string(rule.width(), '?')};
  made.line.resize(width, ' ');
  (rule.*form)(made.line.data(), width, made.key.data());
  return made;
}

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(KeyRule, BothFormsOnEveryCase) {
  // 62 letters and digits and 8 signs make exactly 70 characters, so no padding blank follows to
  // end the name; the key stops at its own width.
  const std::string no_blank_or_dot =
      "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      "_-+=!@#$";
  struct Case {
    const char* name;
    std::string line;
    std::string stored;  // the line afterwards, before padding
    std::string key;     // before padding
  } cases[] = {
      {"name and description", "FOO.ZIP      12345 A description",
       "FOO.ZIP      12345 A description", "FOO"},
      {"lower case", "foo.zip  lower", "foo.zip  lower", "FOO"},
      {"no extension, dot later", "README This. has a dot", "README This. has a dot", "README"},
      {"leading blanks", "   FOO.ZIP desc", "FOO.ZIP desc", "FOO"},
      {"empty line", "", "", ""},
      {"dot in column 1", ".ZIP file", ".ZIP file", ""},
      {"long name cut to 12", "VERYLONGNAME123.ZIP", "VERYLONGNAME123.ZIP", "VERYLONGNAME"},
      {"70 characters, no blank or dot", no_blank_or_dot, no_blank_or_dot.substr(0, 70),
       "ABCDEFGHIJKL"},
      {"tab in column 1", "\tFOO.ZIP x", "\tFOO.ZIP x", "\tFOO"},
      {"blank then tab", " \tFOO.ZIP x", "FOO.ZIP x", "FOO"},
      {"continuation line", std::string(30, ' ') + "\xb3 more words", "\xb3 more words", "\xb3"},
      {"name then blank", "FOO description", "FOO description", "FOO"},
      {"only blanks", "     ", "", ""},
      {"blank, CR and LF are white too", " \r\n\t x.y", "x.y", "X"},
      {"only a to z made upper case", "`az{@AZ[\xe1\x81~", "`az{@AZ[\xe1\x81~",
       "`AZ{@AZ[\xe1\x81~"},
      {"blank just past the key's width", "ABCDEFGHIJKL MORE", "ABCDEFGHIJKL MORE", "ABCDEFGHIJKL"},
      {"dot at the key's last byte", "abcdefghijk.zip", "abcdefghijk.zip", "ABCDEFGHIJK"},
      {"line shorter than 16 bytes", "ab.c", "ab.c", "AB"},
      {"key of one byte", "q x", "q x", "Q"},
      {"white across byte 16", std::string(15, ' ') + "\t\t FOO.ZIP", "FOO.ZIP", "FOO"},
      {"white up to byte 64", std::string(64, ' ') + "ab.c", "ab.c", "AB"},
      {"white to the end", std::string(69, ' ') + "\t", "", ""},
      {"past the line's width", std::string(68, 'k') + ". TAILTAILTAIL",
       std::string(68, 'k') + ". ", "KKKKKKKKKKKK"},
  };
  // Leading white goes only when the line begins with a blank: a blank and a tab before FOO.ZIP
  // are both dropped, but a tab in column 1 stays and becomes the first byte of the key.
  for (const Case& c : cases) {
    for (auto [form, name] :
         {std::pair{&KeyRule::ApplyPlain, "plain"}, std::pair{&KeyRule::ApplyVector, "vector"}}) {
      const Made made = Apply(form, c.line);
      EXPECT_EQ(made.line, Pad(c.stored, kLineWidth)) << c.name << ", " << name;
      EXPECT_EQ(made.key, Pad(c.key, 12)) << c.name << ", " << name;
    }
  }
}

// Lines of the bytes that matter to the rule, at every width around the
// vector form's edges: both forms give the same line and key.
TEST(KeyRule, FormsAgreeOnRandomLines) {
  std::mt19937 random(24);
  // White characters, the dot, the ends of the letter ranges, their neighbours { and `, and bytes
  // above 127, where a signed comparison would go wrong.
  const std::string bytes = " .\t\r\nazAZ09\xb3\x80\xff{`";
  std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
  std::uniform_int_distribution<size_t> length(0, 80);
  std::uniform_int_distribution<int> white(0, 40);
  for (int n = 0; n < 20000; ++n) {
    // Every third line gets 0 to 40 blanks in front, so that long shifts occur; the product is 0
    // for the others.
    std::string line(static_cast<size_t>(white(random)) * (n % 3 == 0), ' ');
    for (size_t i = length(random); i > 0; --i) line += bytes[pick(random)];
    // Widths of 15, 16 and 17 lie around one block of 16 bytes; at width 1 the line is shorter
    // than the key, and the rest of the key must still be blanks.
    for (size_t width : {kLineWidth, size_t{1}, size_t{12}, size_t{15}, size_t{16}, size_t{17}}) {
      const Made plain = Apply(&KeyRule::ApplyPlain, line, width);
      const Made vector = Apply(&KeyRule::ApplyVector, line, width);
      ASSERT_EQ(plain.line, vector.line) << "line \"" << line << "\", width " << width;
      ASSERT_EQ(plain.key, vector.key) << "line \"" << line << "\", width " << width;
    }
  }
}

// The exact names' rule keeps the whole name, to the first blank or tab,
// letters raised, the line's leading white moved as the design's rule
// moves it; both forms agree on every row.
TEST(KeyRule, WholeNameOnEveryCase) {
  const KeyRule rule = KeyRule::WholeName(kLineWidth);
  // A name can fill the line, so the key is as wide as the line and never cuts it.
  ASSERT_EQ(rule.width(), kLineWidth);
  struct Case {
    const char* name;
    std::string line;
    std::string key;  // before padding
  } cases[] = {
      {"name and extension", "FOO.ZIP  12345 A tool", "FOO.ZIP"},
      {"lower case raised", "add2path.zip", "ADD2PATH.ZIP"},
      {"past 12 bytes", "VERYLONGNAME99.ZIP x", "VERYLONGNAME99.ZIP"},
      {"tab ends the name", "DATE+.LBR\tA tool", "DATE+.LBR"},
      {"no extension", "I2COUNT  5808  07-13-94", "I2COUNT"},
      {"two dots", "CPM271.168K x", "CPM271.168K"},
      {"indented", "   2ALL.ZIP   11,449", "2ALL.ZIP"},
      {"tab-led line keeps its tab", "\tFOO.ZIP", ""},
      {"empty", "", ""},
      {"a name the whole line long", std::string(70, 'n'), std::string(70, 'N')},
  };
  for (const Case& c : cases) {
    for (auto form : {&KeyRule::ApplyPlain, &KeyRule::ApplyVector}) {
      // Laid out here because Apply builds the other rule.
      std::string line = c.line.substr(0, kLineWidth);
      line.resize(kLineWidth, ' ');
      std::string key(rule.width(), '?');
      (rule.*form)(line.data(), kLineWidth, key.data());
      // A dot does not end the name, so CPM271.168K stays whole; a tab does, so a line that begins
      // with one gives a blank key.
      EXPECT_EQ(key, Pad(c.key, kLineWidth)) << c.name;
    }
  }
}

}  // namespace
}  // namespace quendral
