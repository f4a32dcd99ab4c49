// The program: the real terminal or script under the main procedure, and
// the way out.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "run/import_phase.h"
#include "run/leftovers.h"
#include "run/options.h"
#include "run/quendral.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/quit.h"
#include "services/speaker.h"
#include "tables/listsource.h"
#include "terminal/process.h"
#include "terminal/terminal.h"

namespace quendral {

namespace {

// Runs the main procedure to its end and gives the exit status. Memory that
// cannot be had ends the run like any other failure of the services: with
// a message on row 0 and status 1.
int RunToTheEnd(RunContext& ctx) {
  try {
    try {
      QUENDRAL(ctx);
    } catch (const std::bad_alloc&) {
      ctx.errors.Fail({StatusCode::kOutOfMemory, ENOMEM}, "", SourceLocation::current());
    }
  } catch (const QuitProgram& quit) {
    return quit.status;
  }
}

// Standard input that holds a list gives no keys; standard output that
// takes the report shows no screen.
ConsoleStreams StreamsOf(const RunOptions& options) {
  const auto on_input = [](const std::string& list) { return list == kStandardInput; };
  const bool list_on_input =
      options.names_given &&
      (std::any_of(options.bbs_lists.begin(), options.bbs_lists.end(), on_input) ||
       on_input(options.my_list));
  return {!list_on_input, options.output != kStandardOutput};
}

// Runs on the console and gives the exit status once the terminal is
// restored; `in_its_files` tells whether the run ended while it held the
// folder, its work files there its own.
int RunOnConsole(const RunOptions& options, CallerDescriptors given, bool& in_its_files) {
  // Declared in this order so that the context (and its files) goes first
  // and the console, which restores the terminal, after it.
  Screen screen;
  SystemClock clock;
  std::unique_ptr<Console> console = OpenConsole(screen, StreamsOf(options));
  ConsoleSpeaker speaker(*console);
  int status = 0;
  {
    RunContext ctx(screen, *console, clock, speaker);
    ctx.options = options;
    ctx.list_sources.NoteCallerDescriptors(std::move(given));
    status = RunToTheEnd(ctx);
    in_its_files = ctx.folder_lock.held();
  }
  HoldQuitUntilExit();
  console->Flush();
  return status;
}

int RunProgram(const RunOptions& options, CallerDescriptors given) {
  PrepareProcess();
  bool in_its_files = false;
  const int status = RunOnConsole(options, std::move(given), in_its_files);
  // A run stopped by an error or a signal may leave large files; the user
  // learns which, below the last screen. (A signal that ends a busy run
  // has the line printed by its handler.)
  if (status != 0 && in_its_files) WriteLeftovers(STDERR_FILENO);
  return status;
}

}  // namespace
}  // namespace quendral

int main(int argc, char** argv) {
  // Before anything opens a descriptor of the program's own.
  quendral::CallerDescriptors given = quendral::CallerDescriptors::NotedNow();
  const quendral::CommandLine line = quendral::ParseCommandLine(argc, argv);
  if (line.action != quendral::CommandLine::Action::kRun)
    return quendral::Send(quendral::ReplyWithoutRunning(line));
  // A report named by -o that cannot be written there is refused before
  // the run, not found out at its end. (The default report's open error
  // offers a retry: the user may clear its name meanwhile.)
  if (const std::string refused = line.options.output.empty()
                                      ? ""
                                      : quendral::ReportRefusal(quendral::ReportPath(line.options));
      !refused.empty())
    return quendral::Send(quendral::ReplyWithoutRunning(quendral::UsageError(refused)));
  return quendral::RunProgram(line.options, std::move(given));
}
