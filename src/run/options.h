// The command line: options and the two list names, read before the
// terminal is opened, so that --help, --version and a usage error leave the
// terminal untouched.
//
//   quendral [-e | --entries-only] [-x | --exact] [-d | --download]
//            [-c | --common] [-t | --twins] [-u | --updates]
//            [--format FORMAT] [-o FILE | --output FILE] [BBSLIST... MYLIST]
//   quendral --help | -h
//   quendral --version
//
// "--" ends the options; every word after it is a name. Without names the
// form asks for them; the last name is the user's list and every name
// before it a board's. One name alone or an unknown option is a usage
// error.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/formats.h"

namespace quendral {

// What -o names for standard output.
inline constexpr std::string_view kStandardOutput = "-";

struct RunOptions {
  bool entries_only = false;  // only the lines that start with a file name name files
  bool exact = false;         // whole names compared, extensions too; implies entries_only
  bool download = false;      // report the board's files the user lacks instead
  bool common = false;        // report the board's files the user has too
  bool twins = false;         // squeezed files and other archive formats match; implies exact
  bool updates = false;       // other versions of a reported file on the other list follow it
  bool names_given = false;   // the names below come from the command line
  std::vector<std::string> bbs_lists;  // the boards' lists, exactly as given, in order
  std::string my_list;                 // the user's list, exactly as given
  // The report's name exactly as given; empty for QUENDRAL.TXT, "-" for
  // standard output.
  std::string output;
  const ReportFormat* format = ReportFormats().data();  // the design's report by default
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  RunOptions options;
  std::string error;  // for kUsageError: what is wrong, in a few words
};

// One row for each option: the names the parser takes, its argument, what
// it sets, and the one line that --help, the manual page and the README
// give it. An option is added as a row of the table in options.cpp; then
// `cmake --build build --target option_texts` writes its line into
// README.md and docs/quendral.1, and the docs.option_texts test holds the
// three equal.
struct Option {
  char short_name;             // '\0' for a long name alone
  std::string_view long_name;  // without the leading "--"
  std::string_view argument;   // what the option takes, in capitals ("FILE"); empty for a switch
  std::string_view text;       // one line, of at most kOptionTextWidth characters
  void (*apply)(CommandLine& line, std::string_view argument);
};
inline constexpr size_t kOptionTextWidth = 54;
std::span<const Option> Options();

// A command line that is a usage error: `error` says what is wrong.
CommandLine UsageError(std::string error);

// Reads the words after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& words);
CommandLine ParseCommandLine(int argc, const char* const* argv);

// What the program prints, and its exit status, for an action other than
// kRun: the help on stdout (0), the version on stdout (0), or one line of
// usage error on stderr (2).
struct Reply {
  std::string out;
  std::string err;
  int status = 0;
};
Reply ReplyWithoutRunning(const CommandLine& line);
// Writes the reply to standard output and error; gives its status, or 1
// with the reason on standard error when standard output cannot take it.
int Send(const Reply& reply);

}  // namespace quendral
