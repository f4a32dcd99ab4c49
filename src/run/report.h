// The last phase of a comparison run: the indexes, the report and the
// clean-up of the work files, then the commit.
#pragma once

#include <string>

#include "run/run_context.h"
#include "run/summary.h"
#include "tables/comparison.h"

namespace quendral {

// What every report file begins with: two line ends and kHeadingStart.
std::string ReportFileStart();

// Writes the indexes and the new QUENDRAL.TXT, closes the work tables and
// erases the work files: everything of a run that can fail but putting the
// report in place, which waits, so that a failure leaves the old report as
// it was. What the report holds. A reader of standard output that goes
// away before the report's end ends the run there, its work files erased,
// with status 141 and nothing more said.
ReportCounts WriteReport(RunContext& ctx, Comparison& lists);
// The commit of a run: the new report replaces the old one in one step, and
// the folders' locks are let go of. Nothing after it can fail the run.
void PutReportInPlace(RunContext& ctx);

}  // namespace quendral
