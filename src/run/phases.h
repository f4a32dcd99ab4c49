// What the three working phases of a comparison run share: the lists
// they compare, the files they write and how a step's failure is met.
// Each phase is declared beside its source: import_phase.h, key_pass.h,
// report.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "run/run_context.h"
#include "tables/comparison.h"

namespace quendral {

// One list the run compares: its work files and the messages of its
// phases. Every phase loops over kLists.
struct ListRole {
  const char* table;       // its work table
  const char* index;       // its index
  const char* importing;   // the message while it is imported
  const char* processing;  // the message of its key pass
  const char* indexing;    // the message while its index is built
};

inline constexpr ListRole kLists[] = {
    {"TEMP1.DBF", "TEMP1.NTX", " Importing into BBS ALLFILE database.  ",
     " Processing BBS file list. ", " Building index for BBS master list.  "},
    {"TEMP2.DBF", "TEMP2.NTX", " Importing into your ALLFILE database. ",
     " Processing YOUR file list. ", " Building index for YOUR master list. "},
};
inline constexpr size_t kBoards = 0;  // the boards' list, all of them in one table
inline constexpr size_t kYours = 1;

// The report holds the lines of your list whose keys the boards' lack; in
// the download mode, the boards' lines whose keys yours lacks.
inline Difference ReportedDifference(const RunOptions& options) {
  if (options.download) return {.walk = kBoards, .lookup = kYours};
  return {.walk = kYours, .lookup = kBoards};
}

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

// The files a run writes in the current folder, under these exact names.
inline constexpr const char* kStructureFile = "TEMPSTRU.DBF";
inline constexpr const char* kWorkFiles[] = {kStructureFile, kLists[0].table, kLists[1].table,
                                             kLists[0].index, kLists[1].index};
inline constexpr const char* kReportFile = "QUENDRAL.TXT";

// Runs `step` of the comparison until it succeeds: a failure goes to the
// error handling, which offers a retry where the user may mend the cause
// and else ends the program. Its message names the caller.
inline void Require(RunContext& ctx, const std::function<FileStatus()>& step,
                    const SourceLocation& where = SourceLocation::current()) {
  ctx.errors.RetryingStep(where, step);
}

}  // namespace quendral
