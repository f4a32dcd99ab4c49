#include "run/import_phase.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "run/entries.h"
#include "run/quendral.h"
#include "tables/fileio.h"
#include "tables/filenames.h"
#include "tables/listsource.h"
#include "tables/structure.h"
#include "toolkit/box.h"

namespace quendral {

namespace {

constexpr int kLineWidth = 70;  // INPLINE: the part of a line a run keeps

// The fields of every work table, in order; TEMPSTRU describes them. An
// exact name may be as long as the line: its key field is as wide.
std::vector<FieldDef> WorkFields(const RunOptions& options) {
  const int key_width = options.exact ? kLineWidth : static_cast<int>(kDesignKeyWidth);
  return {{"INPLINE", 'C', kLineWidth, 0}, {"KEY", 'C', key_width, 0}};
}

// Takes the lock on the current folder that keeps a second run out of its
// work files until this one ends; while another run holds it, row 0 says
// "another run is using this folder" and offers a retry. That message
// names no folder; one that cannot be opened or locked is named, as the
// system names the current folder.
void TakeFolder(RunContext& ctx, const SourceLocation& where = SourceLocation::current()) {
  Require(
      ctx,
      [&]() -> FileStatus {
        IoStatus status = ctx.folder_lock.Take(".");
        if (status.ok() || status.code == StatusCode::kFolderInUse) return {std::move(status), ""};
        std::error_code unknown;
        const std::filesystem::path folder = std::filesystem::current_path(unknown);
        return {std::move(status), unknown ? std::string(".") : folder.string()};
      },
      where);
}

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

std::vector<std::string> ListFiles(const ListNames& names, const ListRole& role) {
  std::vector<std::string> files{names.*role.path};
  if (role.more_paths)
    files.insert(files.end(), (names.*role.more_paths).begin(), (names.*role.more_paths).end());
  return files;
}

std::string ListClash(const ListNames& names, const std::string& report) {
  // The clean-up of a stopped run's report removes this one before the import.
  const std::string leftover = report.empty() ? "" : LineOutput::PartialNameAt(report);
  std::vector<std::string> lists;
  for (const ListRole& role : kLists) {
    const std::vector<std::string> files = ListFiles(names, role);
    lists.insert(lists.end(), files.begin(), files.end());
  }
  for (const std::string& list : lists) {
    // The file on disk the import will read.
    const std::string path = ListDiskPath(list);
    for (const char* work : kWorkFiles)
      if (SameFile(path.c_str(), work)) return list + " is the same file as the work file " + work;
    if (!report.empty() && SameFile(path.c_str(), report.c_str()))
      return list + " is the same file as the report " + report;
    if (!leftover.empty() && SameFile(path.c_str(), leftover.c_str()))
      return list + " is the same file as the unfinished report " + leftover;
  }
  for (const char* work : kWorkFiles)
    if (!report.empty() && NamesWorkFile(report, work))
      return "The report " + report + " would replace the work file " + work;
  // Every run without -o removes this name here as a stopped run's leftover.
  const std::string default_leftover = LineOutput::PartialNameAt(kReportFile);
  if (!report.empty() && NamesWorkFile(report, default_leftover.c_str()))
    return "The report " + report + " would be removed by the next run as an unfinished " +
           kReportFile;
  return {};
}

std::unique_ptr<Comparison> NewComparison(RunContext& ctx) {
  const RunOptions& options = ctx.options;
  std::vector<ListJob> jobs;
  for (const ListRole& role : kLists) {
    jobs.push_back({.lists = ListFiles(ctx.names, role),
                    .table = role.table,
                    .index = role.index,
                    .mark = options.entries_only ? IsEntry : nullptr,
                    .sources = &ctx.list_sources,
                    .only_marked = options.entries_only});
  }
  WorkLayout layout{.fields = WorkFields(options),
                    .line_field = "INPLINE",
                    .key_field = "KEY",
                    .expression = "key"};
  const KeyRule rule = options.exact ? KeyRule::WholeName(static_cast<size_t>(kLineWidth))
                                     : KeyRule::NameBeforeBlankOrDot();
  return std::make_unique<Comparison>(std::move(jobs), rule, std::move(layout),
                                      ReportedDifference(options), ctx.clock.Today(),
                                      [&ctx] { ctx.console.Flush(); });
}

void CreateWorkTables(RunContext& ctx, Comparison& lists) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Creating databases. ", 7);

  TakeFolder(ctx);
  if (const std::string report = ReportPath(ctx.options); !report.empty())
    LineOutput::RemoveLeftoverAt(report);
  Require(ctx, [&] {
    return FileStatus{WriteStructure(kStructureFile, WorkFields(ctx.options), ctx.clock.Today()),
                      kStructureFile};
  });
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
