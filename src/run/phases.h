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

// One list the run compares: where its name comes from, its work files and
// the messages of its phases. Every phase loops over kLists.
struct ListRole {
  std::string ListNames::*path;  // the list file the import reads
  // More list files imported after it into the same table, or null.
  std::vector<std::string> ListNames::*more_paths;
  const char* table;       // its work table
  const char* index;       // its index
  const char* importing;   // the message while it is imported
  const char* processing;  // the message of its key pass
  const char* indexing;    // the message while its index is built
};

inline constexpr ListRole kLists[] = {
    {&ListNames::bbs_path, &ListNames::more_bbs_paths, "TEMP1.DBF", "TEMP1.NTX",
     " Importing into BBS ALLFILE database.  ", " Processing BBS file list. ",
     " Building index for BBS master list.  "},
    {&ListNames::my_path, nullptr, "TEMP2.DBF", "TEMP2.NTX",
     " Importing into your ALLFILE database. ", " Processing YOUR file list. ",
     " Building index for YOUR master list. "},
};
inline constexpr size_t kBoards = 0;  // the boards' list, all of them in one table
inline constexpr size_t kYours = 1;

// The report holds the lines of your list whose keys the boards' lack; in
// the download mode, the boards' lines whose keys yours lacks.
inline Difference ReportedDifference(const RunOptions& options) {
  if (options.download) return {.walk = kBoards, .lookup = kYours};
  return {.walk = kYours, .lookup = kBoards};
}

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
