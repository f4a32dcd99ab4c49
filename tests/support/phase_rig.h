// The working phases on an in-memory context, in a directory of their own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "run/import_phase.h"
#include "run/key_pass.h"
#include "run/phases.h"
#include "run/report.h"
#include "services/quit.h"
#include "support/rig.h"
#include "support/tempdir.h"

namespace quendral::test {

class PhaseTest : public ::testing::Test {
 protected:
  PhaseTest() {
    ctx.screen.SETCOLOR("GB+/B,N/BG");
    ctx.names.boards = {{"BBS.TXT", "BBS.TXT", "BBS.TXT"}};
    ctx.names.mine = {"MY.TXT", "MY.TXT", "MY.TXT"};
  }

  // Writes both lists, each line ended by CR LF.
  void WriteLists(const std::vector<std::string>& bbs, const std::vector<std::string>& mine) {
    WriteFile("BBS.TXT", Joined(bbs));
    WriteFile("MY.TXT", Joined(mine));
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // The run's comparison of ctx.names' lists, made at the first call.
  Comparison& lists() {
    if (!lists_) lists_ = NewComparison(ctx);
    return *lists_;
  }
  // The three phases on a fresh comparison, and the report put in place;
  // what the report held.
  ReportCounts RunPhases() {
    lists_ = NewComparison(ctx);
    CreateWorkTables(ctx, *lists_);
    ExtractKeys(ctx, *lists_);
    const ReportCounts counts = WriteReport(ctx, *lists_);
    PutReportInPlace(ctx);
    return counts;
  }
  // INPLINE and KEY of every record of the list's work table, in record
  // order.
  std::vector<std::pair<std::string, std::string>> Records(size_t list) {
    std::vector<std::pair<std::string, std::string>> records;
    for (uint32_t recno = 1; recno <= lists().RecordCount(list); ++recno)
      records.emplace_back(std::string(lists().Field(list, recno, "INPLINE")),
                           std::string(lists().Field(list, recno, "KEY")));
    return records;
  }
  static std::string Pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
  }

  TempDir dir;
  Rig rig;
  RunContext& ctx = rig.ctx;

 private:
  std::unique_ptr<Comparison> lists_;
};

}  // namespace quendral::test
