#include "toolkit/progressbar.h"

#include <cmath>
#include <string>
#include <string_view>

#include "textutil/strfuncs.h"

namespace quendral {

namespace {

constexpr int kBarRow = 5;
constexpr int kPercentRow = 4;
constexpr int kPercentColumn = 27;

std::string Scale() {
  std::string scale = REPLICATE(CHR(196), 80);
  for (int cross : {19, 39, 59}) scale[static_cast<size_t>(cross)] = static_cast<char>(197);
  return scale;
}

std::string ScaleLabels() {
  std::string labels = SPACE(79);
  labels.replace(18, 3, "25%");
  labels.replace(38, 3, "50%");
  labels.replace(58, 3, "75%");
  return labels;
}

// The percentage as STR with width 4 gives it, built without allocating,
// since this runs after every record of a pass.
std::string_view PercentText(int percent, char (&text)[4]) {
  for (int i = 3; i >= 0; --i) {
    text[i] = (percent > 0 || i == 3) ? static_cast<char>('0' + percent % 10) : ' ';
    percent /= 10;
  }
  return {text, 4};
}

}  // namespace

void CREATEBAR(ToolkitContext& ctx) {
  Screen& screen = ctx.screen;
  screen.Write(kBarRow, 0, REPLICATE(CHR(176), 80));
  screen.Write(6, 0, Scale());
  screen.Write(7, 0, ScaleLabels());
  screen.Write(8, 0, " ");
  screen.Write(kPercentRow, 0, SPACE(32) + "Percent Complete" + " ");
}

double PERCENTBAR(ToolkitContext& ctx, double PERCENT) {
  static constexpr char kFullBlocks[81] =
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
  Screen& screen = ctx.screen;
  const double scaled = std::trunc(PERCENT * 100);
  // NaN fails both comparisons and counts as 0.
  const int percent = scaled >= 100 ? 100 : scaled > 0 ? static_cast<int>(scaled) : 0;
  // Called after every record: most calls would redraw exactly what stands.
  ProgressMemo& memo = ctx.progress;
  if (memo.percent == percent && memo.screen_revision == screen.revision()) return 0;
  const Screen::Batch one_frame(screen);  // the bar never shows ahead of its number
  screen.SetCursorVisible(false);
  const int LENGTH = 4 * percent / 5;
  if (LENGTH > 0)
    screen.Write(kBarRow, 0, std::string_view(kFullBlocks, static_cast<size_t>(LENGTH)));
  char text[4];
  screen.Write(kPercentRow, kPercentColumn, PercentText(percent, text));
  screen.SetCursorVisible(true);
  memo = {screen.revision(), percent};
  return 0;
}

}  // namespace quendral
