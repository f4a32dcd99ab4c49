// The three working phases of a comparison run, in the order QUENDRAL calls them.
#pragma once

#include "run/run_context.h"

namespace quendral {

// Creates TEMPSTRU, TEMP1 and TEMP2 and imports BBSFILE into TEMP1 (area 1)
// and MYFILE into TEMP2 (area 2).
void CreateWorkTables(RunContext& ctx);
// Gives every record of TEMP1, then TEMP2, its key, with a progress bar.
void ExtractKeys(RunContext& ctx);
// Indexes both tables, writes QUENDRAL.TXT and erases the work files.
void WriteReport(RunContext& ctx);

}  // namespace quendral
