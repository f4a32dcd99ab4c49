/*
 * Feeds tables of command lines to ParseCommandLine and compares the action, options and error
 * text it returns, then checks the replies that ReplyWithoutRunning builds for help, version and
 * bad usage. The table tests label each row with its words in brackets, so a failure shows which
 * command line caused it. The tests share no state and can run in any order. The help test also
 * walks the Options() table, so that table and the help text have to agree.
 */
#include "run/options.h"

#include <gtest/gtest.h>

namespace quendral {
namespace {

using Action = CommandLine::Action;

// The last name becomes my_list and those before it go to bbs_lists in order: "a b c" gives {"a",
// "b"} and "c". No names at all is still a run, but exactly one is a usage error. After "--" every
// word counts as a name, even "-e" or "--help".
TEST(Options, CommandLines) {
  // Rows fill the members by position, so a new member belongs at the end with a default, or every
  // row shifts. Rows that stop early take the defaults.
  struct Case {
    std::vector<std::string_view> words;
    Action action;
    bool entries_only;
    // Tells an absent name from an empty one: the row with words "" and "b" is true here with an
    // empty bbs, while "-e" alone is false.
    bool names_given;
    const char* bbs;
    const char* mine;
    const char* output = "";
    bool exact = false;
    bool download = false;
    std::vector<std::string> more_bbs = {};
  } cases[] = {
      {{}, Action::kRun, false, false, "", ""},
      {{"-x"}, Action::kRun, true, false, "", "", "", true},
      {{"--exact", "a", "b"}, Action::kRun, true, true, "a", "b", "", true},
      {{"-d", "a", "b"}, Action::kRun, false, true, "a", "b", "", false, true},
      {{"a", "--download", "-e", "b"}, Action::kRun, true, true, "a", "b", "", false, true},
      {{"a", "b", "c"}, Action::kRun, false, true, "a", "c", "", false, false, {"b"}},
      {{"-d", "a", "--", "-b", "c", "d"},
       Action::kRun,
       false,
       true,
       "a",
       "d",
       "",
       false,
       true,
       {"-b", "c"}},
      {{"-e"}, Action::kRun, true, false, "", ""},
      {{"--entries-only"}, Action::kRun, true, false, "", ""},
      {{"ALL.TXT", "my.lst"}, Action::kRun, false, true, "ALL.TXT", "my.lst"},
      {{"-e", "a", "b"}, Action::kRun, true, true, "a", "b"},
      {{"a", "--entries-only", "b"}, Action::kRun, true, true, "a", "b"},
      {{"--", "-e", "--help"}, Action::kRun, false, true, "-e", "--help"},
      {{"-", "b"}, Action::kRun, false, true, "-", "b"},
      {{"", "b"}, Action::kRun, false, true, "", "b"},
      {{"/a/very/long/folder/name/with/many/parts/BBS LIST.TXT", "../mine"},
       Action::kRun,
       false,
       true,
       "/a/very/long/folder/name/with/many/parts/BBS LIST.TXT",
       "../mine"},
      {{"-o", "OUT.TXT", "a", "b"}, Action::kRun, false, true, "a", "b", "OUT.TXT"},
      {{"a", "--output", "../r/x", "b"}, Action::kRun, false, true, "a", "b", "../r/x"},
      {{"--output=-", "-", "b"}, Action::kRun, false, true, "-", "b", "-"},
      {{"-o", "-e", "a", "b"}, Action::kRun, false, true, "a", "b", "-e"},
      {{"-o", "1", "-o", "2"}, Action::kRun, false, false, "", "", "2"},
      {{"-o"}, Action::kUsageError, false, false, "", ""},
      {{"a", "b", "--output"}, Action::kUsageError, false, false, "", ""},
      {{"-o", "", "a", "b"}, Action::kUsageError, false, false, "", ""},
      {{"--out", "x", "a", "b"}, Action::kUsageError, false, false, "", ""},
      {{"--exactly", "a", "b"}, Action::kUsageError, false, false, "", ""},
      {{"--output=x=y", "a", "b"}, Action::kRun, false, true, "a", "b", "x=y"},
      {{"--help=x"}, Action::kUsageError, false, false, "", ""},
      {{"--output=", "a", "b"}, Action::kUsageError, false, false, "", ""},
      {{"--help"}, Action::kHelp, false, false, "", ""},
      {{"-h"}, Action::kHelp, false, false, "", ""},
      {{"a", "b", "c", "--help"}, Action::kHelp, false, false, "", ""},
      {{"--version"}, Action::kVersion, false, false, "", ""},
      {{"-e", "--version"}, Action::kVersion, false, false, "", ""},
      {{"-z"}, Action::kUsageError, false, false, "", ""},
      // Short options share a word; one with an argument takes the rest.
      {{"-xd", "a", "b"}, Action::kRun, true, true, "a", "b", "", true, true},
      {{"-dxoOUT.TXT", "a", "b"}, Action::kRun, true, true, "a", "b", "OUT.TXT", true, true},
      {{"-do", "-", "a", "b"}, Action::kRun, false, true, "a", "b", "-", false, true},
      {{"-xq", "a", "b"}, Action::kUsageError, false, false, "", ""},
      {{"-xo"}, Action::kUsageError, false, false, "", ""},
      {{"--bogus", "--help"}, Action::kUsageError, false, false, "", ""},
      {{"--entries-only=yes"}, Action::kUsageError, false, false, "", ""},
      {{"-eh"}, Action::kHelp, false, false, "", ""},
      {{"only-one"}, Action::kUsageError, false, false, "", ""},
      {{"--", "b"}, Action::kUsageError, false, false, "", ""},
  };
  for (const Case& c : cases) {
    std::string row;
    // Brackets keep an empty word visible: "-o" followed by "" prints as "[-o][]".
    for (std::string_view word : c.words) row += "[" + std::string(word) + "]";
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, c.action) << row;
    // For help, version and usage errors the remaining columns are only fillers and are not
    // compared.
    if (line.action != Action::kRun) continue;
    EXPECT_EQ(line.options.entries_only, c.entries_only) << row;
    EXPECT_EQ(line.options.names_given, c.names_given) << row;
    // With no names the expected list must be empty, not hold one empty string, so bbs is added
    // only when names_given is set. For "-d a -- -b c d" this builds {"a", "-b", "c"}, and "d" is
    // compared with my_list.
    std::vector<std::string> boards;
    if (c.names_given) boards.push_back(c.bbs);
    boards.insert(boards.end(), c.more_bbs.begin(), c.more_bbs.end());
    EXPECT_EQ(line.options.bbs_lists, boards) << row;
    EXPECT_EQ(line.options.my_list, c.mine) << row;
    EXPECT_EQ(line.options.output, c.output) << row;
    EXPECT_EQ(line.options.exact, c.exact) << row;
    EXPECT_EQ(line.options.download, c.download) << row;
  }
  // The whole word is quoted only when the bad letter shares it with others, hence the shorter
  // message for "-q". In "-xo" the x is accepted and the o finds neither a rest of the word nor a
  // next word, so the message names "-o".
  EXPECT_EQ(ParseCommandLine({"-xq", "a", "b"}).error, "unknown option '-q' in '-xq'");
  EXPECT_EQ(ParseCommandLine({"-q", "a", "b"}).error, "unknown option '-q'");
  EXPECT_EQ(ParseCommandLine({"a", "b", "-xo"}).error, "option '-o' needs a FILE");
}

// --format takes a format's name, as a word of its own or after '='; any
// other word is a usage error that names the formats there are.
TEST(Options, Formats) {
  const struct Case {
    std::vector<std::string_view> words;
    const char* format;  // nullptr: a usage error
  } cases[] = {
      {{"a", "b"}, "report"},
      {{"--format", "names", "a", "b"}, "names"},
      {{"--format=tsv", "a", "b"}, "tsv"},
      {{"a", "--format", "json", "b"}, "json"},
      {{"--format", "json", "--format", "report"}, "report"},
      {{"--format", "JSON", "a", "b"}, nullptr},
      {{"--format", "xml"}, nullptr},
      {{"--format="}, nullptr},
      {{"--format"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string row;
    for (std::string_view word : c.words) row += "[" + std::string(word) + "]";
    const CommandLine line = ParseCommandLine(c.words);
    if (!c.format) {
      EXPECT_EQ(line.action, Action::kUsageError) << row;
      continue;
    }
    // A failure here ends the test before format is dereferenced below.
    ASSERT_EQ(line.action, Action::kRun) << row;
    EXPECT_EQ(line.options.format->name, c.format) << row;
  }
  // The message lists the formats in a fixed order, so adding or reordering one means changing
  // this text too.
  EXPECT_EQ(ParseCommandLine({"--format", "xml"}).error,
            "unknown format 'xml': give report, names, tsv or json");
}

// -t implies -x, which implies -e; -c and -u stand alone.
TEST(Options, WaysOfMatchingAndAnswers) {
  // No row gives names, so the flags are checked by themselves. "--common -x" shows an implied
  // flag next to an independent one: entries_only comes from -x, while twins stays false.
  const struct Case {
    std::vector<std::string_view> words;
    bool entries_only, exact, twins, common, updates;
  } cases[] = {
      {{"-t"}, true, true, true, false, false},
      {{"--twins"}, true, true, true, false, false},
      {{"-c"}, false, false, false, true, false},
      {{"--common", "-x"}, true, true, false, true, false},
      {{"-u", "-e"}, true, false, false, false, true},
      {{"--updates", "-t", "-c"}, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    std::string row;
    for (std::string_view word : c.words) row += "[" + std::string(word) + "]";
    const CommandLine line = ParseCommandLine(c.words);
    ASSERT_EQ(line.action, Action::kRun) << row;
    EXPECT_EQ(line.options.entries_only, c.entries_only) << row;
    EXPECT_EQ(line.options.exact, c.exact) << row;
    EXPECT_EQ(line.options.twins, c.twins) << row;
    EXPECT_EQ(line.options.common, c.common) << row;
    EXPECT_EQ(line.options.updates, c.updates) << row;
  }
}

TEST(Options, FromArgv) {
  const char* argv[] = {"quendral", "-e", "A.TXT", "B.TXT", nullptr};
  // The count of 4 includes the program name but not the closing nullptr. The program name must be
  // skipped, or bbs_lists would hold "quendral" as well as "A.TXT".
  const CommandLine line = ParseCommandLine(4, argv);
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_TRUE(line.options.entries_only);
  EXPECT_EQ(line.options.bbs_lists, std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(line.options.my_list, "B.TXT");
}

// Help and version go to out with status 0 and leave err empty; usage errors go to err with status
// 2 and leave out empty.
TEST(Options, Replies) {
  const Reply help = ReplyWithoutRunning(ParseCommandLine({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // help begins with this line.
  EXPECT_EQ(help.out.rfind(
                "usage: quendral [-cdetux] [--format FORMAT] [-o FILE] [BBSLIST... MYLIST]\n", 0),
            0u)
      << help.out;
  for (const char* said : {"--entries-only", "--exact", "--download", "--output FILE", "<(command)",
                           "ARCHIVE:MEMBER", "128+N", "man quendral"})
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  // The whole help on a terminal of 24 rows, with the command that asked
  // for it above and the prompt below; no line wider than 79 columns.
  size_t rows = 0;
  // The condition sets end before the body reads it. Only text closed by a newline is counted and
  // measured, and the newline is not part of the width.
  for (size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
       start = end + 1, ++rows)
    EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
  // This leaves at most 22 lines for the help itself.
  EXPECT_LE(rows + 2, 24u) << help.out;
  // Each option on one line of its own, its text as the table gives it.
  for (const Option& option : Options()) {
    EXPECT_LE(option.text.size(), kOptionTextWidth) << option.long_name;
    // The two closing spaces mark the end of the option's column, as in "--output FILE  ", so a
    // longer name with the same beginning does not match.
    const std::string line = "--" + std::string(option.long_name) +
                             (option.argument.empty() ? "" : " " + std::string(option.argument)) +
                             "  ";
    const size_t at = help.out.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    const size_t end = help.out.find('\n', at);
    // The text must close the very line on which the option was found, with at least two spaces
    // before it.
    EXPECT_TRUE(help.out.substr(0, end).ends_with(std::string("  ") + std::string(option.text)))
        << option.long_name;
  }

  const Reply version = ReplyWithoutRunning(ParseCommandLine({"--version"}));
  EXPECT_EQ(version.status, 0);
  // The version macro has to expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(version.out, "quendral " QUENDRAL_TEST_VERSION
                         "\nCopyright (c) 2026 the QUENDRAL authors\n"
                         "MIT licence: free to use, change and pass on, with no warranty.\n");
  EXPECT_EQ(version.err, "");

  // The first element spells out its type because the loop cannot deduce one from plain braces.
  // The cases are an unknown option, and a single name with and without an option.
  for (const std::vector<std::string_view>& words :
       {std::vector<std::string_view>{"--nope"}, {"-d", "a"}, {"a"}}) {
    const Reply error = ReplyWithoutRunning(ParseCommandLine(words));
    EXPECT_EQ(error.status, 2) << words[0];
    EXPECT_EQ(error.out, "") << words[0];
    // On an empty string, find gives npos and size() - 1 wraps to the same value, so the one-line
    // check below would pass without this.
    ASSERT_FALSE(error.err.empty());
    EXPECT_EQ(error.err.rfind("quendral: ", 0), 0u) << error.err;
    // The first newline is also the last character, so the message is one complete line.
    EXPECT_EQ(error.err.find('\n'), error.err.size() - 1) << "one line: " << error.err;
    EXPECT_NE(error.err.find("usage: quendral"), std::string::npos) << error.err;
  }
  EXPECT_NE(ReplyWithoutRunning(ParseCommandLine({"--nope"})).err.find("'--nope'"),
            std::string::npos);
}

}  // namespace
}  // namespace quendral
