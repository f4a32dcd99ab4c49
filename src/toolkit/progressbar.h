// The progress bar of a long pass: rows 4 to 8, all 80 columns, in the
// current standard colour. CREATEBAR draws the empty bar once; PERCENTBAR
// is called after every record with the fraction done.
#pragma once

#include "toolkit/toolkit_context.h"

namespace quendral {

// Row 5: the empty bar (80 light-shade cells); row 6: the scale with
// crosses at columns 19, 39 and 59; row 7: "25%", "50%", "75%" under them;
// row 8: one blank; row 4: "Percent Complete" from column 32.
void CREATEBAR(ToolkitContext& ctx);

// Fills the bar from column 0 to PERCENT (a fraction, 0 to 1) of its 80
// cells and shows the whole-number percentage right-aligned in columns 27
// to 30 of row 4. Cells past the fill keep what they showed. The cursor is
// on afterwards. Returns 0.
double PERCENTBAR(ToolkitContext& ctx, double PERCENT);

}  // namespace quendral
