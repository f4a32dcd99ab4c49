#include "run/quendral.h"

#include "run/phases.h"
#include "services/filenames.h"
#include "textutil/strfuncs.h"
#include "toolkit/box.h"
#include "toolkit/yesno.h"

namespace quendral {

namespace {

void StartUp(Context& ctx) {
  ctx.form.SetStatusIndicators(false);
  SharedValues& shared = ctx.shared;
  shared.NORMCOLOR = ctx.ISCOLOR() ? "GB+/B,N/BG" : "W+/N,N/W";
  shared.SHADOW = 3;
  shared.BADFILE = true;
  ctx.screen.SETCOLOR(shared.NORMCOLOR);
}

void ShowFileNameForm(Context& ctx) {
  SharedValues& shared = ctx.shared;
  shared.BBSFILE = SPACE(12);
  shared.MYFILE = SPACE(12);
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  MAKE_BOX(ctx, 5, 16, 8, 62, 3);
  ctx.screen.Write(6, 18, "BBS System's ALLFILE filename:");
  ctx.form.Get(shared.BBSFILE, "@!");
  ctx.screen.Write(7, 28, "Your files filename:");
  ctx.form.Get(shared.MYFILE, "@!");
  ctx.form.Read();
}

void CompleteName(std::string& name) {
  name = TRIM(name);
  if (AT(".", name) == 0) name += ".";
}

void AskForFileNames(Context& ctx) {
  SharedValues& shared = ctx.shared;
  while (shared.BADFILE) {
    ShowFileNameForm(ctx);
    CompleteName(shared.BBSFILE);
    CompleteName(shared.MYFILE);
    const bool bbs_exists = FILE_(shared.BBSFILE);
    const bool my_exists = FILE_(shared.MYFILE);
    if (bbs_exists && my_exists) {
      shared.BADFILE = false;
    } else if (!YES(ctx, "Unable to access file(s) -- Try again?")) {
      ctx.ClearScreen();
      ctx.Quit(0);
    }
  }
}

void SayFarewell(Context& ctx) {
  PAINTSCREE(ctx);
  CENTER2(ctx, kBanner, 2);
  CENTER2(ctx, " Thank you for using QUENDRAL! ", 12);
  ctx.keyboard.INKEY(3);
}

}  // namespace

void QUENDRAL(Context& ctx) {
  StartUp(ctx);
  AskForFileNames(ctx);
  ctx.screen.SetCursorVisible(false);
  CreateWorkTables(ctx);
  ExtractKeys(ctx);
  WriteReport(ctx);
  SayFarewell(ctx);
  ctx.Quit(0);
}

}  // namespace quendral
