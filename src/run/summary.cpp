/*
 * Turns a report's counts into one line of text: the count, then where the report went, then the
 * figures by board and the warnings. SummaryLine only formats its arguments. CurrentFolder asks
 * the system for a folder name that can serve as the last of them.
 */
#include "run/summary.h"

#include <filesystem>
#include <system_error>

#include "run/options.h"

namespace quendral {

std::string SummaryLine(const ReportCounts& counts, bool entries_only, std::string_view output,
                        std::string_view folder) {
  // The unit follows the total, not the number reported: 0 of 1 line, 1 of 5 lines.
  const bool one = counts.out_of == 1;
  const char* unit = entries_only ? (one ? "entry" : "entries") : (one ? "line" : "lines");
  const std::string counted = std::to_string(counts.reported) + " of " +
                              std::to_string(counts.out_of) + " " + unit + " of " + counts.of +
                              " reported";
  std::string warnings;
  for (size_t board = 0; board < counts.by_board.size(); ++board)
    warnings += (board == 0 ? ": " : ", ") + std::to_string(counts.by_board[board].reported) +
                " from " + counts.by_board[board].board;
  for (const std::string& warning : counts.warnings) warnings += "; " + warning;
  if (output == kStandardOutput) return counted + " on standard output" + warnings;
  if (output.starts_with('/')) return counted + " in " + std::string(output) + warnings;
  std::string where(folder);
  // The root folder already ends in a slash, so it gives /QUENDRAL.TXT without doubling it.
  if (where.empty() || where.back() != '/') where += '/';
  return counted + " in " + where + std::string(output.empty() ? "QUENDRAL.TXT" : output) +
         warnings;
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

}  // namespace quendral
