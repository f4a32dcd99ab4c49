// The toolkit's context with the run's own values: the names of the two
// list files and the command line's options.
#pragma once

#include <string>
#include <vector>

#include "run/options.h"
#include "tables/listsource.h"
#include "toolkit/toolkit_context.h"

namespace quendral {

struct ListNames {
  std::string BBSFILE;  // name of the board's list file, as the form holds it
  std::string MYFILE;   // name of the user's list file, as the form holds it
  // The files the import reads, found when the names are checked: by the
  // form's name rules, or a name from the command line exactly as given.
  std::string bbs_path;
  std::string my_path;
  // The boards after the first (from the command line only): each name as
  // BBSFILE would hold it, and the file the import reads, in the order given.
  std::vector<std::string> more_bbs_files;
  std::vector<std::string> more_bbs_paths;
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
