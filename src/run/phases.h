// The three working phases of a comparison run, in the order QUENDRAL calls them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace quendral {

// The files a run writes in the current folder, under these exact names.
inline constexpr const char* kWorkFiles[] = {"TEMPSTRU.DBF", "TEMP1.DBF", "TEMP2.DBF", "TEMP1.NTX",
                                             "TEMP2.NTX"};
inline constexpr const char* kReportFile = "QUENDRAL.TXT";

// What -o names for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// A name from the command line, read exactly as given, as the file
// services take it.
std::string ReadAsGiven(const std::string& given);
// The report's name as the line output takes it: QUENDRAL.TXT, or the file
// -o named, exactly as given; empty when the report goes to standard output.
std::string ReportName(const RunOptions& options);

// Empty when neither list is one of the files a run writes (the same file,
// by device and inode, whatever its name) and the report `report` (a
// ReportName) is not a work file; else what to tell the user.
std::string ListClash(const ListNames& names, const std::string& report);

// Takes the folder's lock, removes a report a stopped run left unfinished,
// creates TEMPSTRU, TEMP1 and TEMP2 and imports BBSFILE into TEMP1 (area 1)
// and MYFILE into TEMP2 (area 2), each record given its key (KeyGiver) as
// its line is imported.
void CreateWorkTables(RunContext& ctx);
// The key passes over TEMP1, then TEMP2, each with its progress bar; the
// keys themselves were given at the import.
void ExtractKeys(RunContext& ctx);
// The record counts of a pass over NUMRECS records after which the bar
// shows another percentage, in increasing order, the first record first.
std::vector<double> BarChanges(double NUMRECS);
// What gives an imported record of the current table (INPLINE, KEY) its
// key; with `entries`, it first appends to it whether the line as imported
// is a file entry (IsEntry).
TextImport::LineDone KeyGiver(WorkAreas& db, std::vector<bool>* entries = nullptr);
// Indexes both tables, writes QUENDRAL.TXT, erases the work files and
// lets go of the folder's lock.
void WriteReport(RunContext& ctx);

}  // namespace quendral
