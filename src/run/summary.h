// The line a complete run ends with on a script's standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendral {

// What the report held.
struct ReportCounts {
  long reported = 0;  // lines written to the report
  long out_of = 0;    // lines of the list reported from; its entries in the entries-only mode
  std::string of = "your list";  // the list reported from, as the line names it
  // What the counts suggest went wrong, each in a few plain words.
  std::vector<std::string> warnings;
  // With several boards in the download mode: the lines reported from each
  // board, with its name.
  struct FromBoard {
    long reported = 0;
    std::string board;
  };
  std::vector<FromBoard> by_board;
};

// "14 of 1856 lines of your list reported in /home/me/QUENDRAL.TXT"; in the
// entries-only mode it counts entries; each warning follows after "; ".
// With counts by board, ": 61 from A.LST, 18445 from B.LST" follows.
// `output` is -o's file as given (empty for QUENDRAL.TXT); a relative one,
// like QUENDRAL.TXT, was written from `folder`, the current folder. With
// -o - the lines were "reported on standard output".
std::string SummaryLine(const ReportCounts& counts, bool entries_only, std::string_view output,
                        std::string_view folder);

// The current folder, or "." when it cannot be named.
std::string CurrentFolder();

}  // namespace quendral
