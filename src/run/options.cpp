#include "run/options.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "services/printable.h"
#include "tables/fileio.h"

namespace quendral {

namespace {

#ifndef QUENDRAL_VERSION
#define QUENDRAL_VERSION "unknown"
#endif

constexpr const char* kLicence =
    "Copyright (c) 2026 the QUENDRAL authors\n"
    "MIT licence: free to use, change and pass on, with no warranty.\n";

constexpr const char* kUsage = "usage: quendral [-e] [-x] [-d] [-o FILE] [BBSLIST... MYLIST]";

constexpr const char* kHelp =
    "usage: quendral [-e] [-x] [-d] [-o FILE] [BBSLIST... MYLIST]\n"
    "\n"
    "Compares a board's list of all its files (BBSLIST) with your own list\n"
    "(MYLIST) and writes to QUENDRAL.TXT, in the current folder, the lines of\n"
    "your list whose file the board lacks, to answer\n"
    "  which of my files does this board lack?\n"
    "With several boards' lists before yours, the lines of yours that none of\n"
    "them lists. Files are matched by name without extension. Without names,\n"
    "a form asks for them.\n"
    "\n"
    "  -e, --entries-only  only the lines that start with a file name (NAME.EXT,\n"
    "                      or a name with its size and date) name files, in\n"
    "                      both lists: descriptions and headings are neither\n"
    "                      reported nor hide a file\n"
    "  -x, --exact         match whole names with their extensions, letter case\n"
    "                      ignored, not cut at 12 characters; implies -e\n"
    "  -d, --download      the other direction, to answer\n"
    "                        which of its files do I lack, and where can I get them?\n"
    "                      the board's lines whose file your list lacks; with\n"
    "                      several boards each file once, from the first board\n"
    "                      that lists it, followed by that board's name\n"
    "  -o, --output FILE   write the report to FILE instead of QUENDRAL.TXT;\n"
    "                      -o - writes it to standard output\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "  quendral -e BBS.LST MY.LST\n"
    "  quendral -x BBS.LST MY.LST\n"
    "  quendral -d BOARD1.LST BOARD2.LST MY.LST\n"
    "\n"
    "When standard input or output is not a terminal nothing is drawn, keys\n"
    "are read from standard input, and a complete run prints one summary line.\n"
    "A list named - is read from standard input (no keys are read then). A\n"
    "list may be a FIFO, /dev/fd/N, or a ZIP, LZH, 7z, gzip, bzip2 or xz file,\n"
    "read from inside; ARCHIVE.ZIP:MEMBER names the member to read.\n"
    "  quendral ALLFILES.ZIP MYFILES.TXT\n"
    "  unzip -p MY.ZIP | quendral -o NEW.TXT ALLFILES.TXT -\n"
    "\n"
    "A terminal that cannot address the cursor (TERM=dumb or unset, or a\n"
    "terminfo entry without cup) is asked and told in plain lines instead.\n"
    "\n"
    "Form: letters (in upper case), Left, Right, Home, End, Backspace, Del,\n"
    "Ins (insert mode), Enter or Down (next field; Enter on the last ends the\n"
    "form), Up (previous field), PgUp, PgDn, Ctrl-W or Esc (end the form), F2\n"
    "(list the other way round, as -d; a row below the form says which way).\n"
    "Yes/No box: Y or N answer; Up, Down, Left, Right, Home, End move the bar;\n"
    "Enter, PgUp, PgDn or Ctrl-W take it; Esc is No. Ctrl-C ends the program.\n"
    "\n"
    "One run at a time works in a folder (an advisory lock on the folder, let\n"
    "go of before the farewell). The report is written unnamed (where the file\n"
    "system allows) and, once complete, named QUENDRAL.TXT.partial and renamed\n"
    "over QUENDRAL.TXT: a stopped run leaves the old report as it was.\n"
    "\n"
    "Exit status: 0 a complete run, or No at \"Try again?\"; 1 a run stopped\n"
    "by an error; 2 a usage error; 128+N a run ended by signal N.\n"
    "See quendral(1) for the keys, the list format and the exit status.\n";

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& words) {
  CommandLine line;
  std::vector<std::string_view> names;
  bool options_ended = false;
  for (auto word = words.begin(); word != words.end(); ++word) {
    if (options_ended || word->size() < 2 || word->front() != '-') {
      names.push_back(*word);
    } else if (*word == "-o" || *word == "--output") {
      const std::string_view option = *word;
      if (++word == words.end() || word->empty())
        return UsageError("option '" + std::string(option) + "' needs a file name");
      line.options.output = *word;
    } else if (word->starts_with("--output=")) {
      line.options.output = word->substr(word->find('=') + 1);
      if (line.options.output.empty()) return UsageError("option '--output' needs a file name");
    } else if (*word == "--") {
      options_ended = true;
    } else if (*word == "-e" || *word == "--entries-only") {
      line.options.entries_only = true;
    } else if (*word == "-x" || *word == "--exact") {
      line.options.exact = true;
      line.options.entries_only = true;
    } else if (*word == "-d" || *word == "--download") {
      line.options.download = true;
    } else if (*word == "-h" || *word == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (*word == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else {
      return UsageError("unknown option '" + std::string(*word) + "'");
    }
  }
  if (names.size() == 1) return UsageError("two names are needed, the board's list and yours");
  if (names.size() >= 2) {
    line.options.names_given = true;
    line.options.bbs_lists.assign(names.begin(), names.end() - 1);
    line.options.my_list = names.back();
  }
  return line;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return ParseCommandLine(words);
}

Reply ReplyWithoutRunning(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return {kHelp, "", 0};
    case CommandLine::Action::kVersion:
      return {std::string("quendral ") + QUENDRAL_VERSION + "\n" + kLicence, "", 0};
    case CommandLine::Action::kUsageError:
      return {"", "quendral: " + Printable(line.error) + " (" + kUsage + "; see quendral --help)\n",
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
