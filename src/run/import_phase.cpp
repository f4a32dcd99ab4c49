#include "run/phases.h"
#include "run/quendral.h"
#include "tables/fileio.h"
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

std::string ListClash(const ListNames& names) {
  for (const std::string* path : {&names.bbs_path, &names.my_path}) {
    for (const char* work : kWorkFiles)
      if (SameFile(path->c_str(), work))
        return *path + " is the same file as the work file " + work;
    if (SameFile(path->c_str(), kReportFile))
      return *path + " is the same file as the report " + kReportFile;
  }
  return {};
}

void CreateWorkTables(RunContext& ctx) {
  WorkAreas& db = ctx.tables;
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Creating databases. ", 7);

  db.LockFolder();
  LineOutput::RemoveLeftover(kReportFile);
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
