#include "run/quendral.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "run/import_phase.h"
#include "run/key_pass.h"
#include "run/phases.h"
#include "run/report.h"
#include "run/summary.h"
#include "services/keys.h"
#include "services/quit.h"
#include "tables/filenames.h"
#include "tables/listsource.h"
#include "textutil/strfuncs.h"
#include "toolkit/box.h"
#include "toolkit/yesno.h"

namespace quendral {

namespace {

constexpr size_t kLongestName = 4096;  // bytes a name field takes; it shows 12

void StartUp(RunContext& ctx) {
  ctx.form.SetStatusIndicators(false);
  ToolkitValues& shared = ctx.shared;
  shared.NORMCOLOR = ctx.ISCOLOR() ? "GB+/B,N/BG" : "W+/N,N/W";
  shared.SHADOW = 3;
  ctx.screen.SETCOLOR(shared.NORMCOLOR);
}

// A row below the form tells which question the run answers and how
// lines are matched, F2 turning to the other question and F3 to the next
// way of matching: the last row that an 80x24 terminal shows too.
constexpr int kFootRow = 23;
constexpr int kDirectionKey = keys::FunctionKey(2);
constexpr int kMatchingKey = keys::FunctionKey(3);

// The ways of matching F3 goes through, in order, as the options set them.
struct Matching {
  std::string_view shown;
  bool entries_only, exact, twins;
};
constexpr Matching kMatchings[] = {
    {"all lines", false, false, false},
    {"entries only", true, false, false},
    {"exact names", true, true, false},
    {"twins", true, true, true},
};

size_t MatchingOf(const RunOptions& options) {
  for (size_t i = std::size(kMatchings); i-- > 0;) {
    const Matching& matching = kMatchings[i];
    if (options.entries_only == matching.entries_only && options.exact == matching.exact &&
        options.twins == matching.twins)
      return i;
  }
  return 0;
}

void NextMatching(RunOptions& options) {
  const Matching& next = kMatchings[(MatchingOf(options) + 1) % std::size(kMatchings)];
  options.entries_only = next.entries_only;
  options.exact = next.exact;
  options.twins = next.twins;
}

void ShowFootRow(RunContext& ctx) {
  constexpr size_t kWidth = 71;
  std::string text = " Listing (F2): ";
  text += ctx.options.common     ? "the files you both have   "
          : ctx.options.download ? "the board's files you lack"
                                 : "your files the board lacks";
  text += "  Match (F3): ";
  text += kMatchings[MatchingOf(ctx.options)].shown;
  text.resize(kWidth, ' ');
  ctx.screen.Write(kFootRow, 0, REPLICATE(CHR(176), kCols));
  ctx.screen.Write(kFootRow, static_cast<int>((kCols - text.size()) / 2), text);
}

void ShowFileNameForm(RunContext& ctx) {
  ListNames& names = ctx.names;
  names.BBSFILE() = SPACE(12);
  names.MYFILE() = SPACE(12);
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  MAKE_BOX(ctx, 5, 16, 8, 62, 3);
  ctx.form.Label(6, 18, "BBS System's ALLFILE filename:");
  ctx.form.Get(names.BBSFILE(), "@!", kLongestName);
  ctx.form.Label(7, 28, "Your files filename:");
  ctx.form.Get(names.MYFILE(), "@!", kLongestName);
  ShowFootRow(ctx);
  ctx.form.SetKey(kDirectionKey, [&ctx] {
    ctx.options.download = !ctx.options.download;
    ShowFootRow(ctx);
  });
  ctx.form.SetKey(kMatchingKey, [&ctx] {
    NextMatching(ctx.options);
    ShowFootRow(ctx);
  });
  ctx.form.Read();
  ctx.form.SetKey(kDirectionKey, {});
  ctx.form.SetKey(kMatchingKey, {});
  // Typed as the code page's characters; looked up in the system's encoding.
  for (ListName* name : {&names.boards.front(), &names.mine})
    name->held = name->given = ctx.console.SystemName(name->held);
}

// A name whose last component has no dot has no extension: the dot makes
// that plain to the check and to the import alike.
void CompleteName(std::string& name) {
  name = TRIM(name);
  if (!HasExtension(name)) name += ".";
}

// Asks `question` in the Yes/No box with `top_row` on row 0 (cut to fit),
// which is as it was again once the question is answered.
bool AskWithTopRow(RunContext& ctx, std::string_view top_row, std::string question) {
  Screen& screen = ctx.screen;
  const std::string row_before = screen.SAVESCREEN(0, 0, 0, kCols - 1);
  std::string line(top_row.substr(0, kCols));
  line.resize(kCols, ' ');
  screen.Write(0, 0, line);
  const bool yes = YES(ctx, std::move(question));
  screen.RESTSCREEN(0, 0, 0, kCols - 1, row_before);
  return yes;
}

// The longest message that fits the Yes/No box beside " -- Try again?".
constexpr size_t kClashQuestionWidth = 60;

// A name from the command line as the form would have held it; "-" (the
// standard input) as it is.
std::string AsTheFormHoldsIt(const std::string& given) {
  if (given == kStandardInput) return given;
  std::string held = UPPER(given);
  CompleteName(held);
  return held;
}

// A list's path from the command line: standard input for "-", else the
// file the name names exactly, blanks and '\' kept.
std::string GivenListPath(const std::string& given) {
  return given == kStandardInput ? std::string(kStandardInputPath) : ResolveGivenPath(given);
}

ListName FromCommandLine(const std::string& given) {
  return {given, AsTheFormHoldsIt(given), GivenListPath(given)};
}

// The names given on the command line take the form's place.
void TakeNamesFromCommandLine(RunContext& ctx) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  ctx.names.boards.clear();
  for (const std::string& board : ctx.options.bbs_lists)
    ctx.names.boards.push_back(FromCommandLine(board));
  ctx.names.mine = FromCommandLine(ctx.options.my_list);
}

// The names typed in the form, by its name rules: one board.
void TakeNamesFromTheForm(RunContext& ctx) {
  ctx.names.boards.resize(1);
  ShowFileNameForm(ctx);
  for (ListName* name : {&ctx.names.boards.front(), &ctx.names.mine}) {
    CompleteName(name->held);
    name->path = ResolvePath(WithDefaultExtension(name->held, ".TXT"));
  }
}

void AskForFileNames(RunContext& ctx) {
  bool BADFILE = true;
  bool from_command_line = ctx.options.names_given;
  while (BADFILE) {
    if (from_command_line)
      TakeNamesFromCommandLine(ctx);
    else
      TakeNamesFromTheForm(ctx);
    from_command_line = false;  // a retry shows the form
    const std::vector<const ListName*> lists = AllLists(ctx.names);
    if (std::all_of(lists.begin(), lists.end(),
                    [](const ListName* list) { return ListExists(list->path); })) {
      // A list that is a file the run writes would be lost before it is read.
      const std::string clash = ListClash(ctx.names, ReportPath(ctx.options));
      if (clash.empty()) {
        BADFILE = false;
        continue;
      }
      ctx.console.Diagnostic(clash);
      // The box holds a short question; a long name is on stderr in full.
      const std::string question =
          clash.size() <= kClashQuestionWidth ? clash : "A list is a file QUENDRAL writes";
      if (!YES(ctx, question + " -- Try again?")) {
        ctx.ClearScreen();
        ctx.console.Failed(clash);
        ctx.Quit(1);
      }
      continue;
    }
    // The question names no file: the top row says which while it asks,
    // and a script's log too, with the reason where the system gives one
    // for more than a missing name.
    std::string missing = "Unable to access file(s):";
    for (const ListName* list : lists) {
      if (ListExists(list->path)) continue;
      std::string named = NamedInMessages(*list);
      if (const int error = ListAccessError(list->path); error != 0)
        named += ": " + ReasonText(error);
      ctx.console.Diagnostic("Unable to access file(s): " + named);
      missing += missing.back() == ':' ? " " : "  ";
      missing += named;
    }
    if (!AskWithTopRow(ctx, missing, "Unable to access file(s) -- Try again?")) {
      ctx.ClearScreen();
      // Input that ended gave no answer: nothing was compared.
      ctx.Quit(ctx.console.KeysRanOut() ? 1 : 0);
    }
  }
}

// What the screen says while a stream's writer keeps the run waiting: a
// name too long for the box is cut at its start, where a folder stands.
std::string ReadingText(const ListName& list) {
  constexpr size_t kWidth = 60;
  std::string name = list.given == kStandardInput ? "standard input" : list.given;
  if (name.size() > kWidth) name = "..." + name.substr(name.size() - (kWidth - 3));
  return " Reading " + name + " ";
}

// A stream is read and an archive's member found before any file is
// written, so that what stops the run leaves the folder as it was. A
// stream may take as long as its writer: the screen says which list the
// run waits for.
void ReadListSources(RunContext& ctx) {
  for (const ListName* list : AllLists(ctx.names)) {
    if (ListIsStream(list->path)) {
      ctx.screen.SetCursorVisible(false);
      PAINTSCREE(ctx);
      CENTER2(ctx, kBanner, 2);
      CENTER2(ctx, ReadingText(*list), 7);
      ctx.console.Flush();
    }
    ctx.errors.RetryingStep(SourceLocation::current(), [&] {
      return FileStatus{ctx.list_sources.Prepare(list->path), list->path};
    });
  }
}

void SayFarewell(RunContext& ctx) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Thank you for using QUENDRAL! ", 12);
  ctx.screen.SetCursorVisible(false);  // the screen takes no input
  ctx.keyboard.INKEY(3);
}

}  // namespace

std::string ReportPath(const RunOptions& options) {
  if (options.output.empty()) return kReportFile;
  return options.output == kStandardOutput ? "" : options.output;
}

void QUENDRAL(RunContext& ctx) {
  StartUp(ctx);
  AskForFileNames(ctx);
  ReadListSources(ctx);
  ctx.screen.SetCursorVisible(false);
  const std::unique_ptr<Comparison> lists = NewComparison(ctx);
  CreateWorkTables(ctx, *lists);
  ExtractKeys(ctx, *lists);
  const ReportCounts counts = WriteReport(ctx, *lists);
  // A script that reads the line must not take a lost one for success, nor
  // find the old report gone after a run that failed: the line comes before
  // the commit.
  const std::string summary =
      SummaryLine(counts, ctx.options.entries_only, ctx.options.output, CurrentFolder());
  // With the report on standard output, the line goes to standard error.
  const char* summary_stream =
      ctx.options.output == kStandardOutput ? "standard error" : "standard output";
  if (const int error = ctx.console.Summary(summary); error != 0)
    ctx.errors.Fail({StatusCode::kWriteError, error}, summary_stream, SourceLocation::current());
  PutReportInPlace(ctx);
  // The run has succeeded: a signal that cuts the farewell short ends the
  // program as a key would.
  try {
    SayFarewell(ctx);
  } catch (const QuitProgram&) {
  }
  ctx.Quit(0);
}

}  // namespace quendral
