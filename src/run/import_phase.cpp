#include "run/phases.h"
#include "run/quendral.h"
#include "tables/fileio.h"
#include "tables/filenames.h"
#include "tables/listsource.h"
#include "toolkit/box.h"

namespace quendral {

namespace {

void DescribeField(WorkAreas& db, const char* name, double length) {
  db.AppendBlank();
  db.Store("FIELD_NAME", name);
  db.Store("FIELD_TYPE", "C");
  db.Store("FIELD_LEN", length);
  db.Store("FIELD_DEC", 0.0);
}

}  // namespace

namespace {

// True when `path` names the entry `name` of the current folder, whether
// or not it exists yet.
bool NamesWorkFile(const std::string& path, const char* name) {
  const size_t slash = path.rfind('/');
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) != 0)
    return false;
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return SameFile(folder.c_str(), ".");
}

}  // namespace

std::string ListClash(const ListNames& names, const std::string& report) {
  const std::string report_path = report.empty() ? "" : ExactPath(report);
  for (const std::string* list : {&names.bbs_path, &names.my_path}) {
    // The file on disk the import will read.
    const std::string path = ListDiskPath(*list);
    for (const char* work : kWorkFiles)
      if (SameFile(path.c_str(), work)) return *list + " is the same file as the work file " + work;
    if (!report_path.empty() && SameFile(path.c_str(), report_path.c_str()))
      return *list + " is the same file as the report " + report_path;
  }
  for (const char* work : kWorkFiles)
    if (!report_path.empty() && NamesWorkFile(report_path, work))
      return "The report " + report_path + " would replace the work file " + work;
  return {};
}

void CreateWorkTables(RunContext& ctx) {
  WorkAreas& db = ctx.tables;
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Creating databases. ", 7);

  db.LockFolder();
  if (const std::string report = ReportName(ctx.options); !report.empty())
    LineOutput::RemoveLeftover(report);
  db.CreateStructure("TEMPSTRU");
  DescribeField(db, "INPLINE", 70);
  DescribeField(db, "KEY", 12);
  db.Close();
  db.CreateFrom("TEMP1", "TEMPSTRU");
  db.CreateFrom("TEMP2", "TEMPSTRU");

  db.SELECT(1);
  db.USE("TEMP1");
  // Your list is read on a thread of its own while the board's is: its
  // screen and any failure of it still come after the board's import.
  db.SELECT(2);
  db.USE("TEMP2");
  ctx.entry_lines.clear();
  std::vector<bool>* entries = ctx.options.entries_only ? &ctx.entry_lines : nullptr;
  // Each import keeps the keys it gives, for the index builds.
  db.GatherKeys("KEY");
  db.ImportAhead(ctx.names.my_path, KeyGiver(db, entries));

  db.SELECT(1);
  CENTER2(ctx, " Importing into BBS ALLFILE database.  ", 7);
  db.GatherKeys("KEY");
  db.ImportText(ctx.names.bbs_path, KeyGiver(db));

  db.SELECT(2);
  CENTER2(ctx, " Importing into your ALLFILE database. ", 7);
  db.ImportText(ctx.names.my_path, KeyGiver(db, entries));
}

}  // namespace quendral
