// What the terminfo database says of a terminal, as far as the program
// needs to know it.
#pragma once

namespace quendral {

// Whether the terminal named `term` can take the program's full screen,
// which moves the cursor to any cell: false for no name (TERM unset or
// empty), for "dumb", and for a terminal whose terminfo entry lacks ANSI
// cursor addressing (a `cup` that starts with CSI: a VT52's ESC Y is not
// it); true for every other entry, and for a name the
// database does not know (the full screen's sequences are those of the
// common terminals, which a missing entry more likely names than not).
bool AddressesCursor(const char* term);

}  // namespace quendral
