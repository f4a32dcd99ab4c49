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
#include "tables/workarea.h"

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
  // Lets go of the comparison: its tables are closed, as the end of the
  // program closes them.
  void ResetLists() { lists_.reset(); }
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
  // order, read as a stopped run leaves it: the comparison's tables closed.
  std::vector<std::pair<std::string, std::string>> Records(size_t list) {
    EXPECT_TRUE(lists().Close().ok());
    WorkAreas db(ctx.clock.Today());
    const FileStatus used = db.USE(kLists[list].table);
    EXPECT_TRUE(used.ok()) << used.status.what() << " " << used.file;
    std::vector<std::pair<std::string, std::string>> records;
    for (db.GoTop(); used.ok() && !db.EOF_(); db.SKIP())
      records.emplace_back(std::string(db.Field("INPLINE")), std::string(db.Field("KEY")));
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
