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
  const bool addresses = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(entry);
  return addresses;
}

}  // namespace quendral
