#include "run/formats.h"

#include <gtest/gtest.h>

#include <string>

namespace quendral {
namespace {

std::string Written(std::string_view format, const ReportedFile& file) {
  const ReportFormat* found = FindReportFormat(format);
  EXPECT_NE(found, nullptr) << format;
  std::string text;
  if (found != nullptr) found->write(file, text);
  return text;
}

// A list's bytes are code page 437: the formats for scripts give its
// characters in UTF-8 (a box line, a horizontal line, u with diaeresis),
// the report and the names keep its bytes.
TEST(ReportFormats, CodePageBytes) {
  const std::string line = "CAF\x81.LBR   12  01-02-93  \xB3 box \xC4\x01 end\x7F";
  const ReportedFile file = {line, "B\x81.LST", false};
  struct Case {
    const char* format;
    std::string wanted;
  } cases[] = {
      {"report", line},
      {"names", "CAF\x81.LBR"},
      {"tsv", "CAF\u00FC.LBR\tB\u00FC.LST\t12\t01-02-93\t\u2502 box \u2500\x01 end\x7F"},
      {"json",
       "{\"name\": \"CAF\u00FC.LBR\", \"board\": \"B\u00FC.LST\", \"size\": 12, \"date\": "
       "\"01-02-93\", \"description\": \"\u2502 box \u2500\\u0001 end\\u007f\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.format, file), c.wanted) << c.format;
}

// A description as each format for scripts writes it. JSON's own
// characters are escaped; bytes that happen to form UTF-8 are still code
// page characters, as the screen shows them. A TSV column that begins with
// a ditto mark is quoted, as a CSV reader with tabs between columns
// expects; quotes further in stay as they are.
TEST(ReportFormats, DescriptionsEscapedOrQuoted) {
  struct Case {
    const char* format;
    const char* description;
    std::string wanted;
  } cases[] = {
      {"json", "a \"quoted\" \\ path", "\"description\": \"a \\\"quoted\\\" \\\\ path\"}"},
      {"json", "tab\there", "\"description\": \"tab\\u0009here\"}"},
      {"json", "\xC3\xA9", "\"description\": \"\u251C\u2310\"}"},
      {"json", "\xFF", "\"description\": \"\u00A0\"}"},
      {"tsv", "\"    \"    (more recent image)",
       "A.ZIP\t\t\t\t\"\"\"    \"\"    (more recent image)\""},
      {"tsv", "A \"new\" tool", "A.ZIP\t\t\t\tA \"new\" tool"},
      {"tsv", "\"", "A.ZIP\t\t\t\t\"\"\"\""},
  };
  for (const Case& c : cases) {
    const std::string text = Written(c.format, {std::string("A.ZIP  ") + c.description, "", false});
    EXPECT_TRUE(text.ends_with(c.wanted)) << c.format << " " << c.description << ": " << text;
  }
}

// A board is named by its path, the system's bytes: a path in UTF-8 is
// written as it is, so that a script can open it; any other path's bytes
// are code page characters, as a list's are.
TEST(ReportFormats, BoardPaths) {
  struct Case {
    const char* format;
    const char* board;
    std::string wanted;
  } cases[] = {
      {"tsv", "k\xC3\xA4se/b.lst", "A.ZIP\tk\u00E4se/b.lst\t"},
      {"tsv", "k\xE4se/b.lst", "A.ZIP\tk\u03A3se/b.lst\t"},
      {"json", "k\xC3\xA4se/b.lst", "\"board\": \"k\u00E4se/b.lst\""},
      {"json", "k\xE4se/b.lst", "\"board\": \"k\u03A3se/b.lst\""},
  };
  for (const Case& c : cases) {
    const std::string text = Written(c.format, {"A.ZIP  a tool", c.board, false});
    EXPECT_NE(text.find(c.wanted), std::string::npos) << c.format << " " << c.board << ": " << text;
  }
}

}  // namespace
}  // namespace quendral
