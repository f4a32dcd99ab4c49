// The working phases on an in-memory context, in a directory of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/quit.h"
#include "support/rig.h"
#include "support/tempdir.h"

namespace quendral::test {

class PhaseTest : public ::testing::Test {
 protected:
  PhaseTest() {
    ctx.screen.SETCOLOR("GB+/B,N/BG");
    ctx.names.BBSFILE = ctx.names.bbs_path = "BBS.TXT";
    ctx.names.MYFILE = ctx.names.my_path = "MY.TXT";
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
  // INPLINE and KEY of every record of the table in `area`, in record order.
  std::vector<std::pair<std::string, std::string>> Records(int area) {
    WorkAreas& db = ctx.tables;
    const int was = db.Selected();
    db.SELECT(area);
    std::vector<std::pair<std::string, std::string>> records;
    for (db.GoTop(); !db.EOF_(); db.SKIP())
      records.emplace_back(std::string(db.Field("INPLINE")), std::string(db.Field("KEY")));
    db.SELECT(was);
    return records;
  }
  static std::string Pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
  }

  TempDir dir;
  Rig rig;
  RunContext& ctx = rig.ctx;
};

}  // namespace quendral::test
