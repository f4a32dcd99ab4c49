// The toolkit's context with the run's own values: the names of the two
// list files.
#pragma once

#include <string>

#include "toolkit/toolkit_context.h"

namespace quendral {

struct ListNames {
  std::string BBSFILE;  // name of the board's list file
  std::string MYFILE;   // name of the user's list file
};

class RunContext : public ToolkitContext {
 public:
  using ToolkitContext::ToolkitContext;

  ListNames names;
};

}  // namespace quendral
