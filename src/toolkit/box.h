// Boxes and centred text: the look of every screen of the program. All of
// them draw in the current standard colour.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/toolkit_context.h"

namespace quendral {

// Double-line frame over (Y1,X1)-(Y2,X2) with a blank interior and a shadow
// one cell below and right of it, laid by re-colouring the cells there with
// SHADOW (3 when not given).
void MAKE_BOX(ToolkitContext& ctx, double Y1, double X1, double Y2, double X2,
              std::optional<double> SHADOW = std::nullopt);

// Covers the whole screen with the light-shade pattern.
void PAINTSCREE(ToolkitContext& ctx);

// Writes `STR_` centred across 80 columns on row `LINE_` inside a box with
// the shared shadow; `WIDTH_` is accepted and ignored. Returns the text's
// column, with its half for an odd length. A console that shows lines is
// told the text, without its blanks around it, the first time it comes.
double CENTER2(ToolkitContext& ctx, std::string_view STR_, double LINE_,
               std::optional<double> WIDTH_ = std::nullopt);

// Writes `STR_` centred across `WIDTH_` columns (80 when not given), no box.
double CENTER(ToolkitContext& ctx, std::string_view STR_, double LINE_,
              std::optional<double> WIDTH_ = std::nullopt);

}  // namespace quendral
