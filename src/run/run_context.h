// The toolkit's context with the run's own values: the names of the two
// list files, the command line's options, which lines of the user's list
// are file entries, and what the report held.
#pragma once

#include <string>
#include <vector>

#include "run/options.h"
#include "toolkit/toolkit_context.h"

namespace quendral {

struct ListNames {
  std::string BBSFILE;  // name of the board's list file, as the form holds it
  std::string MYFILE;   // name of the user's list file, as the form holds it
  // The files the import reads, found when the names are checked: by the
  // form's name rules, or a name from the command line exactly as given.
  std::string bbs_path;
  std::string my_path;
};

struct ReportCounts {
  long reported = 0;  // lines written to the report
  long out_of = 0;    // lines of the user's list; its entries in the entries-only mode
};

class RunContext : public ToolkitContext {
 public:
  using ToolkitContext::ToolkitContext;

  ListNames names;
  RunOptions options;
  std::vector<bool> entry_lines;  // [n - 1]: record n of the user's table is a file entry
  ReportCounts report;
};

}  // namespace quendral
