// The services' context with the values the toolkit's routines share: the
// colour string, the shadow attribute, the menu's entries, what the
// progress bar drew last and which headings a console of lines was told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/context.h"

namespace quendral {

struct ToolkitValues {
  std::string NORMCOLOR;              // colour string of all output
  double SHADOW = 3;                  // attribute of the cells under a box's shadow
  std::vector<std::string> PCHOICES;  // pop-up menu entries: entry Z at index Z-1
};

// What the progress bar drew last: drawing the same bar again on a screen
// that has not changed since would change nothing.
struct ProgressMemo {
  uint64_t screen_revision = 0;
  int percent = -1;
};

class ToolkitContext : public Context {
 public:
  using Context::Context;

  ToolkitValues shared;
  ProgressMemo progress;
  // The texts of the centred boxes said so far to a console that shows lines.
  std::vector<std::string> headings_said;
};

}  // namespace quendral
