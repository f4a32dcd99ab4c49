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
  std::string BBSFILE;  // name of the board's list file, as it is looked up and read
  std::string MYFILE;   // name of the user's list file, as it is looked up and read
  // The names as the report's heading shows them, when they differ from
  // BBSFILE and MYFILE (names from the command line); empty otherwise.
  std::string bbs_heading;
  std::string my_heading;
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
