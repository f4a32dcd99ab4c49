#include "run/report.h"

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/import_phase.h"
#include "run/phases.h"
#include "run/quendral.h"
#include "run/versions.h"
#include "services/printable.h"
#include "tables/entryrule.h"
#include "tables/workarea.h"
#include "textutil/strfuncs.h"
#include "toolkit/box.h"

namespace quendral {

namespace {

// The search for the report's lines runs while the index files are
// written.
void BuildIndexes(RunContext& ctx, Comparison& lists) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  lists.StartSearch();
  for (size_t list = 0; list < lists.size(); ++list) {
    CENTER2(ctx, kLists[list].indexing, 7);
    Require(ctx, [&] { return lists.WriteIndex(list); });
  }
}

// A list's name as the heading, the report lines and the summary show it;
// a line end in a name would split the line.
std::string ShownName(const std::string& name) { return Printable(TRIM(UPPER(name))); }

// Each board's list name as ShownName gives it.
std::vector<std::string> BoardNames(const ListNames& names) {
  std::vector<std::string> shown;
  for (const ListName& board : names.boards) shown.push_back(ShownName(board.held));
  return shown;
}

// Each board's list as messages name it.
std::vector<std::string> BoardPaths(const ListNames& names) {
  std::vector<std::string> paths;
  for (const ListName& board : names.boards) paths.push_back(NamedInMessages(board));
  return paths;
}

// The boards as a file's line names them: the design's report shows the
// heading's upper-case names; the formats for scripts give the path a
// script can open, as messages do.
std::vector<std::string> BoardsOfLines(const RunContext& ctx) {
  return ctx.options.format->design_heading ? BoardNames(ctx.names) : BoardPaths(ctx.names);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

void WriteHeading(RunContext& ctx) {
  LineOutput& out = ctx.out;
  const CivilDate today = ctx.clock.Today();
  const std::string yours = ShownName(ctx.names.MYFILE());
  const std::string boards = Joined(BoardNames(ctx.names));
  const bool boards_lines = ReportsBoardsLines(ctx.options);
  out.NewLine();
  out.NewLine();
  out.Out(std::string(kHeadingStart) + " - Dorvanski  on  " +
          DTOC(today.year, today.month, today.day));
  out.NewLine();
  out.NewLine();
  out.Out(" Listing of files in " + (boards_lines ? boards : yours) +
          (ctx.options.common ? " that are also included in " : " that are not included in ") +
          (boards_lines ? yours : boards));
  out.NewLine();
}

// The entries-only and exact modes say so in heading lines of their own.
void WriteModeNotes(RunContext& ctx) {
  if (!ctx.options.entries_only) return;
  ctx.out.Out(" File entries only: lines that start with a file name, without descriptions");
  ctx.out.NewLine();
  if (!ctx.options.exact) return;
  ctx.out.Out(" Exact names: whole names with their extensions, letter case ignored");
  ctx.out.NewLine();
  if (!ctx.options.twins) return;
  ctx.out.Out(" Twins: a squeezed or crunched file, or another archive format, is the same file");
  ctx.out.NewLine();
}

// With several boards, a board's line says whose it is.
bool NamesTheBoard(const RunContext& ctx) {
  return ReportsBoardsLines(ctx.options) && ctx.names.boards.size() > 1;
}

// The versions of `stem` that the two lists hold, each once.
std::vector<std::string> VersionsOfStem(Comparison& lists, std::string_view stem) {
  std::vector<std::string> versions;
  for (size_t list : {kBoards, kYours})
    lists.ForEachKeyStartingWith(list, UPPER(std::string(stem)), [&](uint32_t recno, auto) {
      const std::optional<VersionedName> name =
          VersionOf(lists.LayoutOf(list, recno).Columns(lists.LineOf(list, recno)).name);
      if (!name || UPPER(std::string(name->stem)) != UPPER(std::string(stem))) return;
      std::string version = std::string(name->digits) + name->letter;
      if (std::find(versions.begin(), versions.end(), version) == versions.end())
        versions.push_back(std::move(version));
    });
  return versions;
}

// Finds the files of the other list that are the one of a reported line in
// another version: by place, newer before older, each name once. A
// numbered series gives none. The lines come in key order, so that one
// stem's files follow each other: whether it is a series is asked once.
class OtherVersionFinder {
 public:
  OtherVersionFinder(RunContext& ctx, Comparison& lists)
      : lists_(lists),
        lookup_(ReportedDifference(ctx.options).lookup),
        boards_(BoardsOfLines(ctx)) {}

  // Of the reported line `line`, of a list of that layout.
  void Find(std::string_view line, const EntryLayout& layout, std::vector<OtherVersion>& found) {
    found.clear();
    const std::optional<VersionedName> reported = VersionOf(layout.Columns(line).name);
    if (!reported || IsSeries(reported->stem)) return;
    // The keys hold the stem in upper case; the names and their
    // extensions are the lines'.
    lists_.ForEachKeyStartingWith(
        lookup_, UPPER(std::string(reported->stem)), [&](uint32_t recno, std::string_view) {
          const std::string_view other_name =
              lists_.LayoutOf(lookup_, recno).Columns(lists_.LineOf(lookup_, recno)).name;
          const std::optional<VersionedName> other = VersionOf(other_name);
          const int later = other ? LaterVersion(*other, *reported) : 0;
          if (later == 0) return;
          std::string where = lookup_ == kYours     ? "your list"
                              : boards_.size() == 1 ? "the board"
                                                    : boards_[lists_.PartOf(lookup_, recno)];
          for (const OtherVersion& seen : found)
            if (seen.name == other_name && seen.where == where) return;
          found.push_back({std::string(other_name), std::move(where), later > 0});
        });
    std::stable_sort(found.begin(), found.end(), [](const OtherVersion& a, const OtherVersion& b) {
      if (a.newer != b.newer) return a.newer;
      return a.where < b.where;
    });
  }

 private:
  bool IsSeries(std::string_view stem) {
    const std::string upper = UPPER(std::string(stem));
    if (upper != asked_stem_) {
      asked_stem_ = upper;
      series_ = VersionsOfStem(lists_, stem).size() >= kSeriesVersions;
    }
    return series_;
  }

  Comparison& lists_;
  const size_t lookup_;
  const std::vector<std::string> boards_;
  std::string asked_stem_;
  bool series_ = false;
};

// Writes a file's line in the run's format; `text` is the line's buffer,
// kept from one line to the next.
void WriteFile(RunContext& ctx, const ReportedFile& file, std::string& text) {
  const ReportFormat& format = *ctx.options.format;
  text = format.line_start;
  format.write(file, text);
  text += format.line_end;
  ctx.out.Out(text);
}

// Writes every line of the walk list, in key order, whose key the other lacks
// (with -c, has); in the entries-only mode only the entries among them.
// With several boards each file once: its lines come together, all from
// the first board that lists it, and the first stands for them; with -c
// the other boards that list it follow. The files reported, by board.
std::vector<long> WriteReportedFiles(RunContext& ctx, Comparison& lists) {
  const size_t walk = ReportedDifference(ctx.options).walk;
  const bool once_a_file = NamesTheBoard(ctx);
  const std::vector<std::string> boards = BoardsOfLines(ctx);
  std::vector<long> reported(walk == kBoards ? boards.size() : 1);
  const KeyRule rule = KeyRuleOf(ctx.options);
  std::string text, held_line, held_key, key(rule.width(), ' '), line;
  std::vector<std::string_view> also_on;
  std::vector<OtherVersion> versions;
  OtherVersionFinder other_versions(ctx, lists);
  ReportedFile held;
  bool holding = false;
  const auto write_held = [&] {
    if (holding) WriteFile(ctx, held, text);
    holding = false;
  };
  Require(ctx, [&] {
    return lists.ForEachUnmatched([&](uint32_t recno, std::string_view INPLINE) {
      const size_t board = walk == kBoards ? lists.PartOf(walk, recno) : 0;
      const std::string_view board_name = walk == kBoards ? std::string_view(boards[board]) : "";
      ++reported[board];
      const EntryLayout layout = lists.LayoutOf(walk, recno);
      if (!once_a_file) {
        if (ctx.options.updates) other_versions.Find(INPLINE, layout, versions);
        return WriteFile(ctx, {INPLINE, board_name, false, 0, {}, versions, layout}, text);
      }
      line.assign(INPLINE);
      rule.Apply(line.data(), line.size(), key.data());
      if (holding && key == held_key) {
        --reported[board];
        ++held.more;
        return;
      }
      write_held();
      held_line.assign(INPLINE);
      held_key = key;
      also_on.clear();
      if (ctx.options.common)
        for (size_t other : lists.PartsWithKeyOf(walk, recno))
          if (other != board) also_on.push_back(boards[other]);
      if (ctx.options.updates) other_versions.Find(INPLINE, layout, versions);
      held = {held_line, board_name, true, 0, also_on, versions, layout};
      holding = true;
    });
  });
  write_held();
  return reported;
}

// Where a list was read on past a Ctrl-Z that ends a list's text in the
// design's byte rules: the lines after it would have been lost there.
void ReadOnWarnings(Comparison& lists, size_t list, const std::vector<std::string>& names,
                    std::vector<std::string>& warnings) {
  const std::vector<Comparison::PartCount> parts = lists.PartCounts(list);
  for (size_t part = 0; part < parts.size() && part < names.size(); ++part)
    if (parts[part].read_on_line != 0)
      warnings.push_back(names[part] + ": read on past a Ctrl-Z at line " +
                         std::to_string(parts[part].read_on_line));
}

// What the counts tell of lists that may not be file lists: one that gave
// no entries, or a report of every line; of lists read on past a Ctrl-Z;
// and of archives read past a fault, such as a library's directory CRC.
std::vector<std::string> Warnings(const RunContext& ctx, Comparison& lists,
                                  const ReportCounts& counts) {
  std::vector<std::string> warnings;
  const std::string yours = NamedInMessages(ctx.names.mine);
  const std::vector<std::string> boards = BoardPaths(ctx.names);
  if (ctx.options.entries_only) {
    // A list whose layout could not be read says why: it gave no entries.
    const auto no_entries = [&](const Comparison::PartCount& part, const std::string& name) {
      if (!part.problem.empty())
        warnings.push_back("no file entries read in " + name + ": " + std::string(part.problem));
      else if (part.marked == 0)
        warnings.push_back("no file entries found in " + name + ": is it a file list?");
    };
    const std::vector<Comparison::PartCount> board_parts = lists.PartCounts(kBoards);
    for (size_t part = 0; part < board_parts.size(); ++part)
      no_entries(board_parts[part], boards[part]);
    no_entries(lists.PartCounts(kYours).front(), yours);
  }
  if (warnings.empty() && !ctx.options.common && counts.out_of > 0 &&
      counts.reported == counts.out_of) {
    const bool download = ctx.options.download;
    warnings.push_back("every " + std::string(ctx.options.entries_only ? "entry" : "line") +
                       " of " + counts.of + " reported: none of its files is in " +
                       (download ? yours : Joined(boards)));
  }
  ReadOnWarnings(lists, kBoards, boards, warnings);
  ReadOnWarnings(lists, kYours, {yours}, warnings);
  for (const ListName* list : AllLists(ctx.names))
    for (const std::string& warning : ctx.list_sources.Warnings(list->path))
      warnings.push_back(NamedInMessages(*list) + ": " + warning);
  return warnings;
}

ReportCounts CountReport(const RunContext& ctx, Comparison& lists,
                         const std::vector<long>& by_board) {
  const size_t walk = ReportedDifference(ctx.options).walk;
  ReportCounts counts;
  for (long files : by_board) counts.reported += files;
  if (NamesTheBoard(ctx)) {
    const std::vector<std::string> boards = BoardPaths(ctx.names);
    for (size_t board = 0; board < boards.size(); ++board)
      counts.by_board.push_back({by_board[board], boards[board]});
  }
  counts.out_of = static_cast<long>(ctx.options.entries_only ? lists.MarkedCount(walk)
                                                             : lists.RecordCount(walk));
  if (ReportsBoardsLines(ctx.options)) counts.of = Joined(BoardPaths(ctx.names));
  counts.warnings = Warnings(ctx, lists, counts);
  return counts;
}

// A work file left behind keeps a copy of the lists' lines or keys where
// the user does not expect one: that ends the run as a failure. The
// structure table holds only the field names; its erase failing is said,
// and no more.
void EraseWorkFiles(RunContext& ctx, const SourceLocation& where = SourceLocation::current()) {
  const std::vector<int> errors = ERASE(kWorkFiles);
  std::string failure;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (errors[i] == 0) continue;
    const std::string text = ErrorText("erase error", kWorkFiles[i], errors[i], where);
    if (failure.empty() && std::string_view(kWorkFiles[i]) != kStructureFile)
      failure = text;
    else
      ctx.console.Diagnostic(text);
  }
  if (!failure.empty()) ctx.errors.Fail(failure);
}

// What a shell sees of a program that SIGPIPE ended: the report's reader
// left before its end, which a script must not take for a whole report.
constexpr int kReaderGoneStatus = 128 + SIGPIPE;

// Runs `step`, which writes to the report; false when it was cut short
// because the reader of standard output went away.
template <typename Step>
bool ReaderStayed(Step step) {
  try {
    step();
    return true;
  } catch (const ReaderGone&) {
    return false;
  }
}

// The end of the run's hold on its folders: its files there are dealt with.
void LetGoOfTheFolders(RunContext& ctx) {
  ctx.folder_lock.Release();
  ctx.other_folder_lock.Release();
  ctx.console.NoteAtEndSignal(nullptr);
}

}  // namespace

std::string ReportFileStart() { return "\r\n\r\n" + std::string(kHeadingStart); }

ReportCounts WriteReport(RunContext& ctx, Comparison& lists) {
  LineOutput& out = ctx.out;
  BuildIndexes(ctx, lists);
  CENTER2(ctx, " Creating QUENDRAL.TXT file. ", 15);
  // The report is written without a screen change until the farewell:
  // the message must be on the terminal while it is.
  ctx.console.Flush();

  if (const std::string report = ReportPath(ctx.options); report.empty())
    out.SetPrinterToStandardOutput();
  else
    out.SetPrinterPath(report);
  out.SetScreenEcho(false);
  out.SetPrinterEcho(true);
  ReportCounts counts;
  const bool read_on = ReaderStayed([&] {
    if (ctx.options.format->design_heading) {
      WriteHeading(ctx);
      WriteModeNotes(ctx);
    }
    out.Out(ctx.options.format->header);
    counts = CountReport(ctx, lists, WriteReportedFiles(ctx, lists));
    out.SetPrinterEcho(false);
  });
  out.SetScreenEcho(true);

  Require(ctx, [&] { return lists.Close(); });
  EraseWorkFiles(ctx);
  if (read_on && ReaderStayed([&] { out.FinishPrinter(); })) return counts;
  // The reader has what it wanted: the run ends cleaned up as a complete
  // one, with no summary, as a pipeline's writer ended by SIGPIPE would.
  LetGoOfTheFolders(ctx);
  ctx.Quit(kReaderGoneStatus);
}

void PutReportInPlace(RunContext& ctx) {
  ctx.out.ClosePrinter();
  LetGoOfTheFolders(ctx);
}

}  // namespace quendral
