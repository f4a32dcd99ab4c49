// The pop-up menu: a vertical list of entries in a double-line box with a
// title row, centred on the screen with a drop shadow.
#pragma once

#include <string_view>

#include "toolkit/toolkit_context.h"

namespace quendral {

// Shows entries 1 to NUMCHOICES of ctx.shared.PCHOICES (entry Z is element
// Z - 1; the vector must hold at least NUMCHOICES texts) under MENUTITLE,
// drawn in ctx.shared.NORMCOLOR with the shadow attribute ctx.shared.SHADOW,
// and lets the user choose with the menu keys: the arrows, Home and End move
// the highlight, Enter, PgUp, PgDn and Ctrl-W take it, a character takes
// the first entry that begins with it.
//
// Returns the chosen entry's number, or 0 for Esc; with NUMCHOICES 0 it
// returns 0 without reading a key. Afterwards the first NUMCHOICES elements
// of PCHOICES hold their trimmed texts padded with blanks to the menu's
// width, the colour string is the one on entry, and with POPUP the screen
// under the menu and its shadow is as before the call; without it the menu
// stays, the last highlighted entry in the enhanced colour.
int NOVMENU(ToolkitContext& ctx, std::string_view MENUTITLE, bool POPUP, int NUMCHOICES);

}  // namespace quendral
