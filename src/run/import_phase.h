// The first phase of a comparison run: the folder taken, the work tables
// created and each list imported into its own, with the checks on the
// lists' names that come before it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "run/phases.h"
#include "run/run_context.h"
#include "tables/comparison.h"

namespace quendral {

// The lists of kLists[list] (kBoards or kYours), in the order they are
// imported into its table.
std::vector<const ListName*> ListsOf(const ListNames& names, size_t list);
// Every list of the run: the boards in order, then yours.
std::vector<const ListName*> AllLists(const ListNames& names);
// A list as messages and the summary name it: by its path as the system
// has it (the report's heading shows the name as the form holds it).
std::string NamedInMessages(const ListName& list);

// The rule that gives a line its key in a run with these options.
KeyRule KeyRuleOf(const RunOptions& options);

// Empty when neither list is one of the files a run writes or removes (the
// same file, by device and inode, whatever its name): the work files, the
// report `report` (a ReportPath) and a stopped run's unfinished report
// beside it; else what to tell the user.
std::string ListClash(const ListNames& names, const std::string& report);
// Empty when `report` (a ReportPath of -o) may be the report as far as can be
// told before the run: it has, in whatever folder, neither the name of a
// work file nor that of the unfinished report a run without -o removes
// (which a run in that folder would erase), it is no folder, and its
// folder exists. Else what to tell the user, the path named.
std::string ReportRefusal(const std::string& report);

// The comparison of the lists ctx.names found, in kLists' order, each line
// given the design's key; in the entries-only mode the lists' entries
// (EntryRule) alone take part, each keyed by its name.
std::unique_ptr<Comparison> NewComparison(RunContext& ctx);

// Takes the folder's lock (and that of the report's folder), removes a
// report a stopped run left unfinished, creates TEMPSTRU and a work table
// per list and imports each list into its own, each record given its key
// as its line is imported.
void CreateWorkTables(RunContext& ctx, Comparison& lists);

}  // namespace quendral
