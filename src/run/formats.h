// The report's formats: the design's report for reading, and three for the
// next step of a script. One table holds them; a new format is one row and
// one function that writes a line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/entryrule.h"

namespace quendral {

// A file of the other list that is the reported one in another version.
struct OtherVersion {
  std::string name;   // its name as its line gives it
  std::string where;  // "the board", a board's list name, or "your list"
  bool newer = false;
};

// One file of a report, as every format is given it.
struct ReportedFile {
  std::string_view line;     // the list's line as the run keeps it (blanks after it)
  std::string_view board;    // the board whose line it is; empty for a line of yours
  bool board_shown = false;  // the design's line names its board after it
  long more = 0;             // further lines of the same file on that board
  // The other boards that list the file (files in common, several boards).
  std::span<const std::string_view> also_on = {};
  // The other list's files that are it in another version (-u).
  std::span<const OtherVersion> versions = {};
  // The layout of the line's list, which gives its columns.
  EntryLayout layout = {};
};

struct ReportFormat {
  std::string_view name;  // the word --format takes
  std::string_view text;  // what it is, in a few words
  // The design's report: its heading and the mode's notes come first, and
  // a line names its board as the heading does (in upper case); the other
  // formats name a board by its path.
  bool design_heading;
  std::string_view header;      // a first line of its own, line end included, or empty
  std::string_view line_start;  // written before each file's line
  std::string_view line_end;    // written after it
  // Appends the file's line, without line_start and line_end, to `text`.
  void (*write)(const ReportedFile& file, std::string& text);
};

// Every format, the default (the design's report) first.
std::span<const ReportFormat> ReportFormats();
// The format of that name, or nullptr.
const ReportFormat* FindReportFormat(std::string_view name);
// "report, names, tsv or json".
std::string ReportFormatNames();

}  // namespace quendral
