#include "run/entries.h"
#include "run/phases.h"
#include "run/quendral.h"
#include "services/workarea.h"
#include "tables/fileio.h"
#include "toolkit/box.h"

namespace quendral {

namespace {

// The fields of every work table, in order; TEMPSTRU describes them.
const std::vector<FieldDef>& WorkFields() {
  static const std::vector<FieldDef> kFields = {{"INPLINE", 'C', 70, 0},
                                                {"KEY", 'C', kDesignKeyWidth, 0}};
  return kFields;
}

void DescribeField(WorkAreas& db, const FieldDef& field) {
  db.AppendBlank();
  db.Store("FIELD_NAME", field.name);
  db.Store("FIELD_TYPE", std::string(1, field.type));
  db.Store("FIELD_LEN", field.length);
  db.Store("FIELD_DEC", field.decimals);
}

}  // namespace

void Require(RunContext& ctx, const std::function<FileStatus()>& step,
             const SourceLocation& where) {
  ctx.errors.RetryingStep(where, step);
}

std::string ListClash(const ListNames& names) {
  for (const ListRole& role : kLists) {
    const std::string& path = names.*role.path;
    for (const char* work : kWorkFiles)
      if (SameFile(path.c_str(), work)) return path + " is the same file as the work file " + work;
    if (SameFile(path.c_str(), kReportFile))
      return path + " is the same file as the report " + kReportFile;
  }
  return {};
}

std::unique_ptr<Comparison> NewComparison(RunContext& ctx) {
  std::vector<ListJob> jobs;
  for (const ListRole& role : kLists)
    jobs.push_back({{ctx.names.*role.path}, role.table, role.index, {}});
  if (ctx.options.entries_only) jobs[kReported.walk].mark = IsEntry;
  WorkLayout layout{WorkFields(), "INPLINE", "KEY", "key"};
  return std::make_unique<Comparison>(std::move(jobs), KeyRule::NameBeforeBlankOrDot(),
                                      std::move(layout), kReported, ctx.clock.Today(),
                                      [&ctx] { ctx.console.Flush(); });
}

void CreateWorkTables(RunContext& ctx, Comparison& lists) {
  WorkAreas& db = ctx.tables;
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Creating databases. ", 7);

  db.LockFolder();
  LineOutput::RemoveLeftover(kReportFile);
  db.CreateStructure(kStructureFile);
  for (const FieldDef& field : WorkFields()) DescribeField(db, field);
  db.Close();
  for (size_t list = 0; list < lists.size(); ++list)
    Require(ctx, [&] { return lists.CreateTable(list); });

  // The lists after the first are read on threads of their own while the
  // first is: their screens and any failure of them still come in order.
  lists.StartImports();
  for (size_t list = 0; list < lists.size(); ++list) {
    CENTER2(ctx, kLists[list].importing, 7);
    Require(ctx, [&] { return lists.Import(list); });
  }
}

}  // namespace quendral
