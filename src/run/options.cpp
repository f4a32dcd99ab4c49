/*
 * Turns the command line's words into a CommandLine, and answers help, version and usage errors
 * without a run. One table, kOptions, drives it all: the parser looks a word up there and calls
 * the row's function on the CommandLine, while the usage line and the help are built from the same
 * rows. Reading stops at the first error, or at help or version, and what is then in the
 * CommandLine decides the action. ReplyWithoutRunning words the answer and Send writes it and
 * gives the exit status.
 */
#include "run/options.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "services/printable.h"
#include "tables/fileio.h"

namespace quendral {

namespace {

#ifndef QUENDRAL_VERSION
// Stands in when the build defines no version of its own.
#define QUENDRAL_VERSION "unknown"
#endif

constexpr const char* kLicence =
    "Copyright (c) 2026 the QUENDRAL authors\n"
    "MIT licence: free to use, change and pass on, with no warranty.\n";

void Set(bool RunOptions::*flag, CommandLine& line) { line.options.*flag = true; }

// The rows' order is the order of the help. A row with an empty argument name is a plain switch,
// and '\0' marks an option with a long name only. An option given twice is applied twice, so the
// last FILE or FORMAT counts.
constexpr Option kOptions[] = {
    {'e', "entries-only", "", "Only file entries, each list's layout read from itself",
     [](CommandLine& line, std::string_view) { Set(&RunOptions::entries_only, line); }},
    {'x', "exact", "", "Match whole names, extensions too; implies -e",
     [](CommandLine& line, std::string_view) {
       // Implied switches are set here, not worked out later: KeyRuleOf looks at exact alone and
       // NewComparison at entries_only alone, so a row that left one out would give a run with
       // mixed rules.
       Set(&RunOptions::exact, line);
       Set(&RunOptions::entries_only, line);
     }},
    {'d', "download", "", "The board's files you lack, and where to get them",
     [](CommandLine& line, std::string_view) { Set(&RunOptions::download, line); }},
    {'c', "common", "", "The files both lists have, with the board's line",
     [](CommandLine& line, std::string_view) { Set(&RunOptions::common, line); }},
    {'t', "twins", "", "Squeezed and other-archive twins match; implies -x",
     [](CommandLine& line, std::string_view) {
       Set(&RunOptions::twins, line);
       Set(&RunOptions::exact, line);
       Set(&RunOptions::entries_only, line);
     }},
    {'u', "updates", "", "Other versions of each file on the other list",
     [](CommandLine& line, std::string_view) { Set(&RunOptions::updates, line); }},
    {'\0', "format", "FORMAT", "Report format: report (the default), names, tsv, json",
     [](CommandLine& line, std::string_view name) {
       // A name the table of formats lacks gives nullptr; the whole line then becomes a usage
       // error, which Apply sees by its action.
       line.options.format = FindReportFormat(name);
       if (!line.options.format)
         line =
             UsageError("unknown format '" + std::string(name) + "': give " + ReportFormatNames());
     }},
    {'o', "output", "FILE", "Write the report to FILE (- for standard output)",
     [](CommandLine& line, std::string_view file) { line.options.output = file; }},
    {'h', "help", "", "Show the usage and the options, and exit",
     [](CommandLine& line, std::string_view) { line.action = CommandLine::Action::kHelp; }},
    {'\0', "version", "", "Show the version and exit",
     [](CommandLine& line, std::string_view) { line.action = CommandLine::Action::kVersion; }},
};

// These two options end the reading, so "--help --bogus" shows the help and the wrong word is not
// looked at. Usage leaves them out of its first line, as Help gives them one of their own.
bool EndsTheWords(const Option& option) {
  return option.long_name == "help" || option.long_name == "version";
}

std::string Tag(const Option& option) {
  // The four blanks are as wide as "-x, ", which keeps the long names in one column.
  std::string tag = option.short_name != '\0' ? std::string{'-', option.short_name} + ", " : "    ";
  tag += "--" + std::string(option.long_name);
  if (!option.argument.empty()) tag += " " + std::string(option.argument);
  return tag;
}

// The switches together in one bracket, in alphabetical order, so that the
// line fits 80 columns: "usage: quendral [-cdetux] [--format FORMAT] ...".
std::string Usage() {
  std::string switches, more;
  for (const Option& option : kOptions) {
    if (EndsTheWords(option)) continue;
    if (option.short_name != '\0' && option.argument.empty()) {
      switches += option.short_name;
      continue;
    }
    // Options that take an argument get a bracket each, under the short name where there is one: "
    // [--format FORMAT] [-o FILE]".
    more += option.short_name != '\0' ? std::string(" [-") + option.short_name
                                      : " [--" + std::string(option.long_name);
    if (!option.argument.empty()) more += " " + std::string(option.argument);
    more += "]";
  }
  std::sort(switches.begin(), switches.end());
  return "usage: quendral [-" + switches + "]" + more + " [BBSLIST... MYLIST]";
}

// The whole help fits a terminal of 24 rows with the command above it and
// the prompt below; what does not fit is in the manual page.
std::string Help() {
  // The widest tag sets the column of the texts. It is "--format FORMAT" with its four blanks, 19
  // characters, so "-x, --exact" with 11 is followed by 10 blanks.
  size_t width = 0;
  for (const Option& option : kOptions) width = std::max(width, Tag(option).size());
  std::string help = Usage() +
                     "\n"
                     "   or: quendral --help | --version\n"
                     "Writes to QUENDRAL.TXT the lines of your list (MYLIST) whose file a\n"
                     "board's list of all its files (BBSLIST) lacks; names match without\n"
                     "their extension. Without names, a form asks for them.\n"
                     "\n";
  for (const Option& option : kOptions) {
    const std::string tag = Tag(option);
    help += "  " + tag + std::string(width - tag.size() + 2, ' ') + std::string(option.text) + "\n";
  }
  return help +
         "\n"
         "A list may be - (standard input), a FIFO, <(command), an archive (ZIP, ARC,\n"
         "LZH, LBR, 7z, tar) or a compressed file; ARCHIVE:MEMBER names a member.\n"
         "Without a terminal nothing is drawn and keys come from standard input.\n"
         "Exit status: 0 done, 1 error, 2 usage error, 128+N ended by signal N.\n"
         "Keys, list rules, work files and examples: man quendral\n";
}

const Option* FindShort(char name) {
  for (const Option& option : kOptions)
    if (option.short_name != '\0' && option.short_name == name) return &option;
  return nullptr;
}

// The row a long option's word names, and where its argument starts when
// the word holds it ("--output=FILE"); nullptr for no option of ours.
const Option* FindLong(std::string_view word, size_t& argument_at) {
  argument_at = 0;
  for (const Option& option : kOptions) {
    // A long name must be written in full: "--out" finds no row, and "--outputs" fails on what
    // follows the name.
    if (!word.substr(2).starts_with(option.long_name)) continue;
    const std::string_view rest = word.substr(2 + option.long_name.size());
    if (rest.empty()) return &option;
    if (rest.front() == '=' && !option.argument.empty()) {
      // For "--output=FILE" the word has 13 characters and the rest 5, so the argument starts at
      // 9. It cannot be 0, which is left to mean that the word holds no argument. "--output="
      // gives 9 too, with an empty argument that Apply refuses.
      argument_at = word.size() - rest.size() + 1;
      return &option;
    }
  }
  return nullptr;
}

// Applies `option` with its argument; false when that ends the reading of
// the words (help, version, a usage error).
bool Apply(const Option& option, std::string_view argument, CommandLine& line) {
  // An empty argument counts as none, even one given as a word of its own: main takes an empty
  // output to mean that -o was not used.
  if (!option.argument.empty() && argument.empty()) {
    line = UsageError("option '--" + std::string(option.long_name) + "' needs a " +
                      std::string(option.argument));
    return false;
  }
  option.apply(line, argument);
  return !EndsTheWords(option) && line.action != CommandLine::Action::kUsageError;
}

}  // namespace

// Starts from a fresh CommandLine, so options read before the error are dropped when a caller
// assigns the result over its own.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

CommandLine ParseCommandLine(const std::vector<std::string_view>& words) {
  CommandLine line;
  std::vector<std::string_view> names;
  bool options_ended = false;
  auto word = words.begin();
  // The argument of the option `named` from the next word; false, with the
  // usage error in `line`, when there is none.
  const auto next_word = [&](std::string_view named, const Option& option,
                             std::string_view& argument) {
    // Moves the main loop's own iterator, so the argument is not read again as a name or an
    // option. The word is taken as it is, even if it starts with a dash. At the end of the words
    // the caller must return at once, before the loop steps past the end.
    if (++word != words.end()) {
      argument = *word;
      return true;
    }
    line =
        UsageError("option '" + std::string(named) + "' needs a " + std::string(option.argument));
    return false;
  };
  for (; word != words.end(); ++word) {
    // A lone "-" is too short for an option and so counts as a name, that of standard input. After
    // "--" every word is a name.
    if (options_ended || word->size() < 2 || word->front() != '-') {
      names.push_back(*word);
      continue;
    }
    if (*word == "--") {
      options_ended = true;
      continue;
    }
    const std::string_view group = *word;
    if (group.starts_with("--")) {
      size_t argument_at = 0;
      const Option* option = FindLong(group, argument_at);
      if (option == nullptr) return UsageError("unknown option '" + std::string(group) + "'");
      std::string_view argument;
      // The place is tested, not the argument's length, so that "--output=" does not take the next
      // word for its file.
      if (argument_at != 0)
        argument = group.substr(argument_at);
      else if (!option->argument.empty() && !next_word(group, *option, argument))
        return line;
      if (!Apply(*option, argument, line)) return line;
      continue;
    }
    // Short options may share one word (-dx); one that takes an argument
    // takes the rest of the word, or else the next word (-xoFILE, -xo FILE).
    for (size_t at = 1; at < group.size(); ++at) {
      const std::string named{'-', group[at]};
      const Option* option = FindShort(group[at]);
      if (option == nullptr)
        return UsageError("unknown option '" + named + "'" +
                          (group.size() > 2 ? " in '" + std::string(group) + "'" : ""));
      std::string_view argument;
      if (!option->argument.empty()) {
        // In "-xo FILE" nothing follows the o, so the next word is taken; in "-xoFILE" the rest is
        // the argument. Moving `at` to the end keeps the letters of FILE from being read as
        // options.
        argument = group.substr(at + 1);
        at = group.size();
        if (argument.empty() && !next_word(named, *option, argument)) return line;
      }
      if (!Apply(*option, argument, line)) return line;
    }
  }
  // Checked once all words are read, as options and names may be mixed in any order. No names at
  // all is no error: the form asks for them.
  if (names.size() == 1) return UsageError("two names are needed, the board's list and yours");
  if (names.size() >= 2) {
    line.options.names_given = true;
    // The last name is yours and those before it are the boards': A B C gives the boards A and B,
    // and C as your list.
    line.options.bbs_lists.assign(names.begin(), names.end() - 1);
    line.options.my_list = names.back();
  }
  return line;
}

std::span<const Option> Options() { return kOptions; }

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> words;
  // Starts after the program's own name. The words are views into argv, not copies.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return ParseCommandLine(words);
}

Reply ReplyWithoutRunning(const CommandLine& line) {
  // Help and version go to standard output with status 0, a usage error to standard error with
  // status 2.
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return {Help(), "", 0};
    case CommandLine::Action::kVersion:
      return {std::string("quendral ") + QUENDRAL_VERSION + "\n" + kLicence, "", 0};
    case CommandLine::Action::kUsageError:
      return {"",
              "quendral: " + Printable(line.error) + " (" + Usage() + "; see quendral --help)\n",
              2};
    case CommandLine::Action::kRun:
      break;
  }
  return {"", "", 0};
}

int Send(const Reply& reply) {
  // Help or a version that did not get out is no success, as a summary
  // line that did not is none.
  if (const int error = WriteAll(STDOUT_FILENO, reply.out.data(), reply.out.size()); error != 0) {
    // The reply's own error text and status are given up here: the failed write is what the user
    // learns, and the status is 1.
    const std::string said =
        "quendral: write error standard output: " + std::string(std::strerror(error)) + " (" +
        std::to_string(error) + ")\n";
    (void)WriteAll(STDERR_FILENO, said.data(), said.size());
    return 1;
  }
  (void)WriteAll(STDERR_FILENO, reply.err.data(), reply.err.size());
  return reply.status;
}

}  // namespace quendral
