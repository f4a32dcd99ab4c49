// The three working phases of a comparison run, in the order QUENDRAL
// calls them, over the run's comparison engine.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"
#include "run/summary.h"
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
    {"TEMP1.DBF", "TEMP1.NTX",
     " Importing into BBS ALLFILE database.  ", " Processing BBS file list. ",
     " Building index for BBS master list.  "},
    {"TEMP2.DBF", "TEMP2.NTX",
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

// The lists of kLists[list] (kBoards or kYours), in the order they are
// imported into its table.
std::vector<const ListName*> ListsOf(const ListNames& names, size_t list);
// Every list of the run: the boards in order, then yours.
std::vector<const ListName*> AllLists(const ListNames& names);
// A list as messages and the summary name it: by its path as the system
// has it (the report's heading shows the name as the form holds it).
std::string NamedInMessages(const ListName& list);

// The files a run writes in the current folder, under these exact names.
inline constexpr const char* kStructureFile = "TEMPSTRU.DBF";
inline constexpr const char* kWorkFiles[] = {kStructureFile, kLists[0].table, kLists[1].table,
                                             kLists[0].index, kLists[1].index};
inline constexpr const char* kReportFile = "QUENDRAL.TXT";

// The report's path: QUENDRAL.TXT, or the file -o named, exactly as
// given; empty when the report goes to standard output.
std::string ReportPath(const RunOptions& options);

// Empty when neither list is one of the files a run writes or removes (the
// same file, by device and inode, whatever its name): the work files, the
// report `report` (a ReportPath) and a stopped run's unfinished report
// beside it; and when `report` is neither a work file nor the unfinished
// report that a run without -o removes; else what to tell the user.
std::string ListClash(const ListNames& names, const std::string& report);

// The rule that gives a line its key in a run with these options.
KeyRule KeyRuleOf(const RunOptions& options);

// The comparison of the lists ctx.names found, in kLists' order, each line
// given the design's key; in the entries-only mode your list's entries
// (IsEntry) are marked.
std::unique_ptr<Comparison> NewComparison(RunContext& ctx);

// Takes the folder's lock, removes a report a stopped run left unfinished,
// creates TEMPSTRU and a work table per list and imports each list into
// its own, each record given its key as its line is imported.
void CreateWorkTables(RunContext& ctx, Comparison& lists);
// The key passes, one per list with its progress bar: each sorts its
// list's keys for the index.
void ExtractKeys(RunContext& ctx, Comparison& lists);
// Writes the indexes and the new QUENDRAL.TXT, closes the work tables and
// erases the work files: everything of a run that can fail but putting the
// report in place, which waits, so that a failure leaves the old report as
// it was. What the report holds.
ReportCounts WriteReport(RunContext& ctx, Comparison& lists);
// The commit of a run: the new report replaces the old one in one step, and
// the folder's lock is let go of. Nothing after it can fail the run.
void PutReportInPlace(RunContext& ctx);

// Runs `step` of the comparison until it succeeds: a failure goes to the
// error handling, which offers a retry where the user may mend the cause
// and else ends the program. Its message names the caller.
void Require(RunContext& ctx, const std::function<FileStatus()>& step,
             const SourceLocation& where = SourceLocation::current());

}  // namespace quendral
