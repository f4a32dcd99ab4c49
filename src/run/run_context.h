// The toolkit's context with the run's own values: the lists it compares
// and the command line's options.
#pragma once

#include <string>
#include <vector>

#include "run/options.h"
#include "tables/listsource.h"
#include "toolkit/toolkit_context.h"

namespace quendral {

// One list file of a run.
struct ListName {
  std::string given;  // as typed in the form or given on the command line
  // As the form holds it: upper case, trailing blanks removed, a dot added
  // when it had none; the report's heading shows it.
  std::string held;
  // The file the import reads, found when the names are checked: by the
  // form's name rules, or a name from the command line exactly as given.
  // Messages name the list by it, as the system has it.
  std::string path;
};

// The boards' lists, in the order given (the form gives one), and yours.
struct ListNames {
  std::vector<ListName> boards{1};
  ListName mine;

  // The design's names for the first board's and the user's list.
  std::string& BBSFILE() { return boards.front().held; }
  const std::string& BBSFILE() const { return boards.front().held; }
  std::string& MYFILE() { return mine.held; }
  const std::string& MYFILE() const { return mine.held; }
};

class RunContext : public ToolkitContext {
 public:
  using ToolkitContext::ToolkitContext;

  ListNames names;
  RunOptions options;
  // The lists' streams and archive members, read once.
  ListSources list_sources;
};

}  // namespace quendral
