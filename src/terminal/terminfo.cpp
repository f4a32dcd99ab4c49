#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace quendral {

bool AddressesCursor(const char* term) {
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  // No descriptor: the entry alone is wanted, not the size of any terminal.
  int found = 0;
  if (setupterm(term, -1, &found) != OK) return true;
  TERMINAL* const entry = cur_term;
  const char* const cup = tigetstr("cup");
  // The screen is drawn with ANSI sequences: cursor addressing of another
  // kind (a VT52's ESC Y) would show them as text.
  const bool addresses = cup != nullptr && cup != reinterpret_cast<const char*>(-1) &&
                         (std::strncmp(cup, "\x1b[", 2) == 0 || cup[0] == '\x9b');
  del_curterm(entry);
  return addresses;
}

}  // namespace quendral
