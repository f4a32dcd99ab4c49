/*
 * Checks that Printable turns control bytes into visible escapes and keeps other text. The C1
 * bytes, 80 to 9F, are escaped when alone and in their UTF-8 form after C2, but kept within the
 * complete sequence of another character, such as E2 94 80.
 */
#include "services/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quendral {
namespace {

TEST(Printable, ControlBytesAreEscaped) {
  using namespace std::string_literals;
  // The text with a NUL has the s suffix because a plain literal would end at that byte when made
  // into a string.
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
    // Bytes of `text` that the view given holds: a sequence cut by the
    // view's end must not be read on into the bytes after it.
    size_t viewed = std::string::npos;
  } cases[] = {
      {"plain name", "../LISTS/ALL FILES.TXT", "../LISTS/ALL FILES.TXT"},
      {"backslash kept", "..\\A\\B.TXT", "..\\A\\B.TXT"},
      {"title sequence", "\x1b]0;owned\x07X.TXT", "\\e]0;owned\\x07X.TXT"},
      {"clear screen", "\x1b[2JX", "\\e[2JX"},
      {"newline and CR", "A\nB\rC", "A\\nB\\rC"},
      {"tab, NUL, DEL", "\t\0\x7f"s, "\\t\\x00\\x7F"},
      {"UTF-8 letters kept", "CAF\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80",
       "CAF\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80"},
      {"UTF-8 C1 CSI",
       "A\xc2\x9b"
       "2JB",
       "A\\xC2\\x9B2JB"},
      {"UTF-8 no-break space kept",
       "A\xc2\xa0"
       "B",
       "A\xc2\xa0"
       "B"},
      {"Latin-1 letter kept", "CAF\xe9.TXT", "CAF\xe9.TXT"},
      {"single-byte C1 CSI",
       "A\x9b"
       "2J",
       "A\\x9B2J"},
      {"cut-short sequence at the end", "A\xe2\x94", "A\xe2\\x94"},
      {"sequence cut by the view's end", "A\xe2\x94\x80", "A\xe2\\x94", 3},
      {"overlong C0 80: no sequence, the C1 byte escaped",
       "A\xc0\x80"
       "B",
       "A\xc0\\x80B"},
      {"lone 9F, the last C1 byte", "\x9f", "\\x9F"},
      {"lone A0, past the C1 bytes", "\xa0", "\xa0"},
      {"empty", "", ""},
  };
  // The view is cut from the full string, so with viewed at 3 the byte 80 still lies just past its
  // end; reading on would complete the sequence and leave 94 unescaped.
  for (const Case& c : cases)
    EXPECT_EQ(Printable(std::string_view(c.text).substr(0, c.viewed)), c.shown) << c.name;
}

}  // namespace
}  // namespace quendral
