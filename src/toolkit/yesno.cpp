#include "toolkit/yesno.h"

#include "textutil/strfuncs.h"
#include "toolkit/box.h"

namespace quendral {

bool YES(ToolkitContext& ctx, std::string _STR, std::optional<double> _LINE_arg,
         std::optional<bool> DEF_arg) {
  const double _WIDTH = 80;
  const double _LINE = _LINE_arg.value_or(11);
  const bool DEF = DEF_arg.value_or(true);
  _STR = " " + _STR + " ";
  const int L = LEN(_STR);
  const double _POS = (_WIDTH - L) / 2;

  Screen& screen = ctx.screen;
  const std::string WINDOW1 = screen.SAVESCREEN(_LINE - 1, _POS - 1, _LINE + 5, _POS + L + 1);
  MAKE_BOX(ctx, _LINE - 1, _POS - 1, _LINE + 4, _POS + L, ctx.shared.SHADOW);
  const int PADLEN = L - 5;
  screen.Write(_LINE, _POS, _STR);
  screen.Write(_LINE + 1, _POS, " " + REPLICATE(CHR(196), PADLEN + 3));
  ctx.form.Prompt(_LINE + 2, _POS + 1, "Yes" + SPACE(PADLEN));
  ctx.form.Prompt(_LINE + 3, _POS + 1, "No " + SPACE(PADLEN));
  int YES = DEF ? 1 : 2;
  YES = ctx.form.MenuTo(YES);
  screen.RESTSCREEN(_LINE - 1, _POS - 1, _LINE + 5, _POS + L + 1, WINDOW1);
  return YES == 1;
}

}  // namespace quendral
