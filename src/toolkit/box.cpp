#include "toolkit/box.h"

#include <algorithm>

#include "textutil/strfuncs.h"
#include "textutil/textutil.h"

namespace quendral {

namespace {

void ShadeRectangle(Screen& screen, double t, double l, double b, double r, double attribute) {
  std::string WIN = screen.SAVESCREEN(t, l, b, r);
  screen.RESTSCREEN(t, l, b, r, SHADOWSTR(std::move(WIN), attribute));
}

std::string DoubleBox() {
  return CHR(201) + CHR(205) + CHR(187) + CHR(186) + CHR(188) + CHR(205) + CHR(200) + CHR(186) +
         CHR(32);
}

}  // namespace

void MAKE_BOX(ToolkitContext& ctx, double Y1, double X1, double Y2, double X2,
              std::optional<double> SHADOW) {
  const Screen::Batch one_frame(ctx.screen);  // never a shadow without its box
  const double attribute = SHADOW.value_or(3);
  ShadeRectangle(ctx.screen, Y2 + 1, X1 + 1, Y2 + 1, X2 + 1, attribute);
  ShadeRectangle(ctx.screen, Y1 + 1, X2 + 1, Y2 + 1, X2 + 1, attribute);
  ctx.screen.Box(Y1, X1, Y2, X2, DoubleBox());
}

void PAINTSCREE(ToolkitContext& ctx) {
  const Screen::Batch one_frame(ctx.screen);
  for (int KNT = 0; KNT <= 24; ++KNT) ctx.screen.Write(KNT, 0, REPLICATE(CHR(176), 80));
}

namespace {
// A console that shows lines is told each heading once: the title that
// every screen repeats comes only at the start.
void SayHeading(ToolkitContext& ctx, std::string_view STR_) {
  if (!ctx.console.ShowsLines()) return;
  std::string heading = ALLTRIM(STR_);
  std::vector<std::string>& said = ctx.headings_said;
  if (std::find(said.begin(), said.end(), heading) != said.end()) return;
  ctx.console.Say(heading);
  said.push_back(std::move(heading));
}
}  // namespace

double CENTER2(ToolkitContext& ctx, std::string_view STR_, double LINE_, std::optional<double>) {
  SayHeading(ctx, STR_);
  const double WIDTH_ = 80;
  const double POS_ = (WIDTH_ - LEN(STR_)) / 2;
  // A terminal is shown the box with its text, never an empty box or the
  // cursor on its frame.
  const Screen::Batch one_frame(ctx.screen);
  MAKE_BOX(ctx, LINE_ - 1, POS_ - 1, LINE_ + 1, POS_ + LEN(STR_), ctx.shared.SHADOW);
  ctx.screen.Write(LINE_, POS_, STR_);
  // The output ends on the right frame: the cursor is parked on the text's
  // last cell instead, inside the box.
  ctx.screen.SetCursor(ctx.screen.cursor_row(), std::max(ctx.screen.cursor_col() - 1, 0));
  return POS_;
}

double CENTER(ToolkitContext& ctx, std::string_view STR_, double LINE_,
              std::optional<double> WIDTH_) {
  const double POS_ = (WIDTH_.value_or(80) - LEN(STR_)) / 2;
  ctx.screen.Write(LINE_, POS_, STR_);
  return POS_;
}

}  // namespace quendral
