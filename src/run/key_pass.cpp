#include "run/key_pass.h"

#include "run/phases.h"
#include "run/quendral.h"
#include "toolkit/box.h"
#include "toolkit/progressbar.h"

namespace quendral {

namespace {

// The pass of one list: its keys, made as it was imported, sorted for its
// index, the bar showing how much of that work is done.
void KeyPass(RunContext& ctx, Comparison& lists, size_t list) {
  ctx.ClearScreen();
  CENTER2(ctx, kBanner, 1);
  CREATEBAR(ctx);
  CENTER2(ctx, kLists[list].processing, 15);
  Require(ctx, [&] {
    return lists.SortKeys(list, [&](double done) {
      const uint64_t drawn = ctx.progress.screen_revision;
      PERCENTBAR(ctx, done);
      // Each new bar reaches the terminal as the work gets there.
      if (ctx.progress.screen_revision != drawn) ctx.console.Flush();
    });
  });
  // The pass's last state reaches the terminal before the next screen
  // replaces it.
  ctx.console.Flush();
}

}  // namespace

void ExtractKeys(RunContext& ctx, Comparison& lists) {
  for (size_t list = 0; list < lists.size(); ++list) KeyPass(ctx, lists, list);
}

}  // namespace quendral
