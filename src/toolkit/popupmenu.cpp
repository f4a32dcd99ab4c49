#include "toolkit/popupmenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "textutil/strfuncs.h"
#include "textutil/textutil.h"

namespace quendral {

namespace {

// Positions keep their halves; the screen operations drop them, which
// centres the box and the title on the gap between columns 39 and 40.
struct Geometry {
  int W;         // menu width: the longest trimmed entry or title
  double MLEN;   // entry rows
  double T, L;   // top row and left column of the box
  double TCENT;  // title column, placed by the untrimmed title's length
  double B, R;   // bottom row and right column of the area saved
};

int MenuWidth(std::string_view MENUTITLE, const std::vector<std::string>& PCHOICES, int N) {
  int MWID = 0;
  for (int Z = 1; Z <= N; ++Z)
    MWID = std::max(MWID, LEN(ALLTRIM(PCHOICES[static_cast<size_t>(Z - 1)])));
  return std::max(MWID, LEN(ALLTRIM(MENUTITLE)));
}

Geometry Layout(std::string_view MENUTITLE, const std::vector<std::string>& PCHOICES, int N) {
  Geometry g{};
  g.W = MenuWidth(MENUTITLE, PCHOICES, N);
  g.MLEN = N;
  g.T = 11 - g.MLEN / 2;
  g.L = 40 - (g.W + 4) / 2.0;
  g.TCENT = (g.W + 4 - LEN(MENUTITLE)) / 2.0 + g.L;
  g.B = g.T + 6 + g.MLEN;
  g.R = g.L + 5 + g.W;
  return g;
}

std::string DoubleLine(int left, int width, int right) {
  return CHR(left) + REPLICATE(CHR(205), width) + CHR(right);
}

// Everything but the vertical line and the entries, which are drawn later.
void DrawFrame(Screen& screen, const Geometry& g, std::string_view MENUTITLE) {
  screen.Write(g.T, g.L, DoubleLine(201, g.W + 2, 187));
  screen.Write(g.T + 1, g.L, CHR(186) + SPACE(g.W + 2) + CHR(186));
  screen.Write(g.T + 1, g.TCENT, ALLTRIM(MENUTITLE));
  screen.Write(g.T + 2, g.L, DoubleLine(204, g.W + 2, 185));
  double X = g.T + 3;
  for (; X < g.T + 3 + g.MLEN; ++X) {
    screen.Write(X, g.L, CHR(186) + " ");
    screen.Write(X, g.L + 3 + g.W, CHR(186));
  }
  screen.Write(X, g.L, DoubleLine(200, g.W + 2, 188));
}

// Re-colours the cells of a rectangle with the shadow attribute; their
// characters stay, so whatever lies under the shadow shows through.
void Shade(Screen& screen, double t, double l, double b, double r, double attribute) {
  screen.RESTSCREEN(t, l, b, r, SHADOWSTR(screen.SAVESCREEN(t, l, b, r), attribute));
}

void CastShadow(Screen& screen, const Geometry& g, double attribute) {
  const double shadow_row = g.T + 4 + g.MLEN;
  Shade(screen, g.T + 1, g.L + 4 + g.W, shadow_row, g.L + 5 + g.W, attribute);
  Shade(screen, shadow_row, g.L + 1, shadow_row, g.L + 5 + g.W, attribute);
}

// Each entry is trimmed and padded to the menu width in the caller's array,
// then becomes a menu prompt.
void PlaceEntries(ToolkitContext& ctx, const Geometry& g, int N) {
  for (int Z = 1; Z <= N; ++Z) {
    std::string& entry = ctx.shared.PCHOICES[static_cast<size_t>(Z - 1)];
    entry = ALLTRIM(entry);
    entry += SPACE(g.W - LEN(entry));
    ctx.form.Prompt(g.T + 2 + Z, g.L + 3, entry);
  }
}

}  // namespace

int NOVMENU(ToolkitContext& ctx, std::string_view MENUTITLE, bool POPUP, int NUMCHOICES) {
  Screen& screen = ctx.screen;
  const Geometry g = Layout(MENUTITLE, ctx.shared.PCHOICES, NUMCHOICES);
  const std::string MAINCOLOR = screen.SETCOLOR();
  const std::string MAINSCR = screen.SAVESCREEN(g.T, g.L, g.B, g.R);
  screen.SETCOLOR(ctx.shared.NORMCOLOR);

  DrawFrame(screen, g, MENUTITLE);
  CastShadow(screen, g, ctx.shared.SHADOW);
  // One column wide, the line box is a CHR(179) on each entry row; with no
  // entries its bottom lies above its top and nothing is drawn.
  screen.LineBox(g.T + 3, g.L + 2, g.T + 2 + g.MLEN, g.L + 2);
  PlaceEntries(ctx, g, NUMCHOICES);
  const int EXITCH = ctx.form.MenuTo(0);

  screen.SETCOLOR(MAINCOLOR);
  if (POPUP) screen.RESTSCREEN(g.T, g.L, g.B, g.R, MAINSCR);
  return EXITCH;
}

}  // namespace quendral
