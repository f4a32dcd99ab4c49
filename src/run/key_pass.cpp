#include <algorithm>
#include <string_view>

#include "run/phases.h"
#include "run/quendral.h"
#include "textutil/strfuncs.h"
#include "toolkit/box.h"
#include "toolkit/progressbar.h"

namespace quendral {

namespace {

// LTRIM without a copy: leading blanks, tabs, carriage returns and line feeds off.
std::string_view LeadingWhiteRemoved(std::string_view s) {
  const size_t start = s.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

// The position from 1 of `target` in `s`, or 999 when it is absent.
int PositionOr999(std::string_view target, std::string_view s) {
  const int pos = AT(target, s);
  return pos < 1 ? 999 : pos;
}

void WalkTable(RunContext& ctx, int area, std::string_view message) {
  WorkAreas& db = ctx.tables;
  ctx.ClearScreen();
  CENTER2(ctx, kBanner, 1);
  CREATEBAR(ctx);
  CENTER2(ctx, message, 15);

  db.SELECT(area);
  db.GoTop();
  const double NUMRECS = static_cast<double>(db.LASTREC());
  double NUMDONE = 0;
  while (!db.EOF_()) {
    std::string_view INPLINE = db.Field("INPLINE");
    if (INPLINE.front() == ' ') {
      db.Store("INPLINE", LeadingWhiteRemoved(INPLINE));
      INPLINE = db.Field("INPLINE");
    }
    const int SPACEPOS = PositionOr999(" ", INPLINE);
    const int DOTPOS = PositionOr999(".", INPLINE);
    const int POS = std::min(SPACEPOS, DOTPOS);
    db.Store("KEY", UPPER(INPLINE.substr(0, static_cast<size_t>(POS - 1))));
    db.SKIP();
    NUMDONE = NUMDONE + 1;
    PERCENTBAR(ctx, NUMDONE / NUMRECS);
  }
  // The pass's last state, 100 Percent Complete, reaches the terminal
  // before the next screen replaces it.
  ctx.console.Flush();
}

}  // namespace

void ExtractKeys(RunContext& ctx) {
  WalkTable(ctx, 1, " Processing BBS file list. ");
  WalkTable(ctx, 2, " Processing YOUR file list. ");
}

}  // namespace quendral
