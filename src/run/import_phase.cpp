#include "run/import_phase.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "run/leftovers.h"
#include "run/quendral.h"
#include "run/report.h"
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

// Takes the same lock on the folder that holds the file at `path` as well,
// unless that is the current folder (or it is held already): a file
// written there is kept from a run in that folder, and from another run
// writing the same file. While another run holds it, row 0 says so, names
// the folder and offers a retry.
void TakeFolderOf(RunContext& ctx, const std::string& path,
                  const SourceLocation& where = SourceLocation::current()) {
  const std::string folder = FolderOf(path);
  // The current folder's lock is held already: a second descriptor of it
  // would find it taken, by this very run.
  if (ctx.other_folder_lock.held() || SameFile(folder.c_str(), ".")) return;
  Require(
      ctx,
      [&]() -> FileStatus {
        return {ctx.other_folder_lock.Take(folder.c_str()), folder};
      },
      where);
}

// True when the last component of `path` is `name`: in whatever folder it
// stands, a run there would erase it.
bool NamesWorkFile(const std::string& path, const char* name) {
  const size_t slash = path.rfind('/');
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0;
}

}  // namespace

std::vector<const ListName*> ListsOf(const ListNames& names, size_t list) {
  if (list == kYours) return {&names.mine};
  std::vector<const ListName*> boards;
  for (const ListName& board : names.boards) boards.push_back(&board);
  return boards;
}

std::vector<const ListName*> AllLists(const ListNames& names) {
  std::vector<const ListName*> lists = ListsOf(names, kBoards);
  lists.push_back(&names.mine);
  return lists;
}

std::string NamedInMessages(const ListName& list) {
  return list.given == kStandardInput ? list.given : list.path;
}

namespace {

std::vector<std::string> PathsOf(const ListNames& names, size_t list) {
  std::vector<std::string> paths;
  for (const ListName* name : ListsOf(names, list)) paths.push_back(name->path);
  return paths;
}

}  // namespace

std::string ListClash(const ListNames& names, const std::string& report) {
  // The clean-up of a stopped run's report removes this one before the import.
  const std::string leftover = report.empty() ? "" : LineOutput::PartialNameAt(report);
  for (const ListName* name : AllLists(names)) {
    const std::string& list = name->path;
    // The file on disk the import will read.
    const std::string path = ListDiskPath(list);
    for (const char* work : kWorkFiles)
      if (SameFile(path.c_str(), work)) return list + " is the same file as the work file " + work;
    if (!report.empty() && SameFile(path.c_str(), report.c_str()))
      return list + " is the same file as the report " + report;
    if (!leftover.empty() && SameFile(path.c_str(), leftover.c_str()))
      return list + " is the same file as the unfinished report " + leftover;
  }
  return {};
}

std::string ReportRefusal(const std::string& report) {
  if (report.empty()) return {};
  for (const char* work : kWorkFiles)
    if (NamesWorkFile(report, work))
      return "the report " + report + " would replace the work file " + work;
  // Every run without -o removes this name as a stopped run's leftover.
  const std::string default_leftover = LineOutput::PartialNameAt(kReportFile);
  if (NamesWorkFile(report, default_leftover.c_str()))
    return "the report " + report + " would be removed by the next run as an unfinished " +
           kReportFile;
  struct stat st {};
  if (::stat(report.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return "the report " + report + " is a folder";
  // What the folder's stat cannot say (no right to look) is said when the
  // report is opened.
  const std::string folder = FolderOf(report);
  const int error = ::stat(folder.c_str(), &st) == 0 ? 0 : errno;
  if (error != ENOENT && error != ENOTDIR) return {};
  return "the report " + report + " would be in " + folder + ", which " +
         (error == ENOENT ? "does not exist" : "is not a folder");
}

KeyRule KeyRuleOf(const RunOptions& options) {
  return options.exact ? KeyRule::WholeName(static_cast<size_t>(kLineWidth))
                       : KeyRule::NameBeforeBlankOrDot();
}

std::unique_ptr<Comparison> NewComparison(RunContext& ctx) {
  const RunOptions& options = ctx.options;
  std::vector<ListJob> jobs;
  for (size_t list = 0; list < std::size(kLists); ++list) {
    jobs.push_back({.lists = PathsOf(ctx.names, list),
                    .table = kLists[list].table,
                    .index = kLists[list].index,
                    .sources = &ctx.list_sources});
  }
  WorkLayout layout{.fields = WorkFields(options),
                    .line_field = "INPLINE",
                    .key_field = "KEY",
                    .expression = "key"};
  std::optional<EntryRule> entries;
  if (options.entries_only) entries = EntryRule();
  return std::make_unique<Comparison>(std::move(jobs), KeyRuleOf(options), entries,
                                      std::move(layout), ReportedDifference(options),
                                      ctx.clock.Today(), [&ctx] { ctx.console.Flush(); });
}

void CreateWorkTables(RunContext& ctx, Comparison& lists) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Creating databases. ", 7);
  // On the terminal before the work it names: the lock, the clean-up and
  // the tables' creation may take a while on a slow disk.
  ctx.console.Flush();

  TakeFolder(ctx);
  // From here the work files in the folder are this run's: a signal that
  // stops it while it works names them.
  ctx.console.NoteAtEndSignal(WriteLeftovers);
  if (const std::string report = ReportPath(ctx.options); !report.empty()) {
    TakeFolderOf(ctx, report);
    LineOutput::RemoveLeftoverAt(report, ReportFileStart());
  }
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
