/*
 * Puts a yes/no question as a typed line or, on other consoles, as a two-entry menu in a shadowed
 * box whose screen area is saved first and restored after the choice.
 */
#include "toolkit/yesno.h"

#include "textutil/strfuncs.h"
#include "toolkit/box.h"

namespace quendral {

namespace {
// The question as a plain line, the answer a line typed after it.
bool AskInLines(ToolkitContext& ctx, const std::string& question) {
  const std::string line = question + " (Y/N)";
  ctx.console.Say(line);
  return ctx.keyboard.ReadYesOrNo([&] { ctx.console.Say(line); });
}
}  // namespace

bool YES(ToolkitContext& ctx, std::string STR_, std::optional<double> LINE_arg,
         std::optional<bool> DEF_arg) {
  const double WIDTH_ = 80;
  const double LINE_ = LINE_arg.value_or(11);
  const bool DEF = DEF_arg.value_or(true);
  // Returns before DEF is used, so the default answer matters only to the boxed menu.
  if (ctx.console.ShowsLines()) return AskInLines(ctx, STR_);
  STR_ = " " + STR_ + " ";
  const int L = LEN(STR_);
  const double POS_ = (WIDTH_ - L) / 2;

  Screen& screen = ctx.screen;
  // Reaches one row and column past the box, where MAKE_BOX lays its shadow.
  const std::string WINDOW1 = screen.SAVESCREEN(LINE_ - 1, POS_ - 1, LINE_ + 5, POS_ + L + 1);
  MAKE_BOX(ctx, LINE_ - 1, POS_ - 1, LINE_ + 4, POS_ + L, ctx.shared.SHADOW);
  // L counts the two added blanks: "Quit?" gives L 7 and PADLEN 2, so both prompts and the rule
  // are 5 cells wide.
  const int PADLEN = L - 5;
  screen.Write(LINE_, POS_, STR_);
  screen.Write(LINE_ + 1, POS_, " " + REPLICATE(CHR(196), PADLEN + 3));
  ctx.form.Prompt(LINE_ + 2, POS_ + 1, "Yes" + SPACE(PADLEN));
  ctx.form.Prompt(LINE_ + 3, POS_ + 1, "No " + SPACE(PADLEN));
  int YES = DEF ? 1 : 2;
  YES = ctx.form.MenuTo(YES);
  screen.RESTSCREEN(LINE_ - 1, POS_ - 1, LINE_ + 5, POS_ + L + 1, WINDOW1);
  // Esc leaves 0 here, which counts as No.
  return YES == 1;
}

}  // namespace quendral
