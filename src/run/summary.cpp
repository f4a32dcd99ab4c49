#include "run/summary.h"

#include <filesystem>
#include <system_error>

namespace quendral {

std::string SummaryLine(const RunContext& ctx, std::string_view folder) {
  const ReportCounts& counts = ctx.report;
  std::string unit = ctx.options.entries_only ? "entr" : "line";
  unit += ctx.options.entries_only ? (counts.out_of == 1 ? "y" : "ies")
                                   : (counts.out_of == 1 ? "" : "s");
  std::string where(folder);
  if (where.empty() || where.back() != '/') where += '/';
  return std::to_string(counts.reported) + " of " + std::to_string(counts.out_of) + " " + unit +
         " of your list reported in " + where + "QUENDRAL.TXT";
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

}  // namespace quendral
