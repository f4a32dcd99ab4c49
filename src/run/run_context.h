// The toolkit's context with the run's own values: the names of the two
// list files and the command line's options.
#pragma once

#include <string>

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

class RunContext : public ToolkitContext {
 public:
  using ToolkitContext::ToolkitContext;

  ListNames names;
  RunOptions options;
};

}  // namespace quendral
