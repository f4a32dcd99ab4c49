#include "run/summary.h"

#include <filesystem>
#include <system_error>

namespace quendral {

std::string SummaryLine(const ReportCounts& counts, bool entries_only, std::string_view folder) {
  const bool one = counts.out_of == 1;
  const char* unit = entries_only ? (one ? "entry" : "entries") : (one ? "line" : "lines");
  std::string where(folder);
  if (where.empty() || where.back() != '/') where += '/';
  std::string line = std::to_string(counts.reported) + " of " + std::to_string(counts.out_of) +
                     " " + unit + " of " + counts.of + " reported in " + where + "QUENDRAL.TXT";
  for (const std::string& warning : counts.warnings) line += "; " + warning;
  return line;
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

}  // namespace quendral
