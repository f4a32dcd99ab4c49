/*
 * Pins the rule by which IsEntry takes a line for a file entry: from the first column, a name of
 * one to eight characters, a dot, an extension of one to three, then the end of the line, a space
 * or a tab. Hand-written lines cover the shape, and two loops add single characters to the same
 * table before it is checked.
 */
#include "run/entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendral {
namespace {

TEST(Entries, Rule) {
  struct Case {
    std::string line;
    bool entry;
  };
  std::vector<Case> cases = {
      {"FOO.ZIP   12345 01-02-91  A tool", true},
      {"foo.zip", true},
      {"FOO.ZIP", true},
      {"README    a file without extension", false},
      {"README", false},
      {"README.", false},
      {"README. text", false},
      {"A.B", true},
      {"ABCDEFGH.ZIP", true},
      {"ABCDEFGHI.ZIP  nine characters", false},
      {"FOO.ZIPX  four in the extension", false},
      {"FOO.ZI", true},
      {"FOO.ZIP\tdescription after a tab", true},
      {"FOO\t.ZIP", false},
      {"FOO.ZIP,", false},
      {"FOO.ZIP|", false},
      {"FOO.ZIP.BAK", false},
      {".ZIP", false},
      {"   FOO.ZIP  an indented line", false},
      {"\tFOO.ZIP", false},
      {"| continued description", false},
      {"|FOO.ZIP", false},
      {"Phone: (02) 975-4982", false},
      {"> Total of 12 files (123456 bytes) in this area", false},
      {"", false},
      {std::string(70, ' '), false},
      {"FOO ZIP", false},
      {"F\x84O.ZIP", false},
      {"FOO.\x81Z", false},
      {"FOO*.ZIP", false},
      {"FOO.Z*P", false},
      {std::string("FOO.ZIP\0", 8), false},
  };
  // Each name character, in the name and in the extension.
  for (char ch : std::string("!#$%&'()-@^_`{}~AZaz09")) {
    // For '!' the two lines are "!X.ZIP desc" and "X.! desc". The dot is in neither character list
    // because it is the separator.
    cases.push_back({std::string(1, ch) + "X.ZIP desc", true});
    cases.push_back({std::string("X.") + ch + " desc", true});
  }
  for (char ch : std::string("*+,/:;<=>?[]\\\"|")) {
    cases.push_back({std::string(1, ch) + "X.ZIP", false});
    cases.push_back({std::string("X.Z") + ch, false});
  }
  for (const Case& c : cases) EXPECT_EQ(IsEntry(c.line), c.entry) << "'" << c.line << "'";
}

}  // namespace
}  // namespace quendral
