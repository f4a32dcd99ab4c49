// The display modes the program changes on the terminal, each with the
// escape string that sets it and the one that undoes it, in one table.
// Whoever sets a mode tells the terminal session (TerminalSession::SetMode),
// which sends the undo of every mode set when it gives the terminal back,
// in the table's order, from a signal handler too.
#pragma once

#include <cstddef>
#include <string_view>

namespace quendral {

enum class DisplayMode {
  kColours,       // an attribute other than the terminal's own
  kCursorHidden,  // the cursor not shown
  kCursorShaped,  // the insert cursor's bar (DECSCUSR 6)
};

struct DisplayModeStrings {
  DisplayMode mode;
  std::string_view set;   // empty: set by sequences of its own (the SGRs)
  std::string_view undo;  // the terminal's own state again
};

inline constexpr DisplayModeStrings kDisplayModes[] = {
    {DisplayMode::kColours, "", "\x1b[0m"},
    {DisplayMode::kCursorHidden, "\x1b[?25l", "\x1b[?25h"},
    {DisplayMode::kCursorShaped, "\x1b[6 q", "\x1b[0 q"},  // 0: the terminal's own shape
};

constexpr const DisplayModeStrings& StringsOf(DisplayMode mode) {
  return kDisplayModes[static_cast<size_t>(mode)];
}
constexpr std::string_view SetString(DisplayMode mode) { return StringsOf(mode).set; }
constexpr std::string_view UndoString(DisplayMode mode) { return StringsOf(mode).undo; }
// A mode's bit in a set of modes.
constexpr int ModeBit(DisplayMode mode) { return 1 << static_cast<int>(mode); }

// The bytes of every undo together: the most a goodbye sends for them.
constexpr size_t AllUndosLength() {
  size_t length = 0;
  for (const DisplayModeStrings& strings : kDisplayModes) length += strings.undo.size();
  return length;
}

// The table is indexed by mode.
static_assert([] {
  for (size_t i = 0; i < std::size(kDisplayModes); ++i)
    if (static_cast<size_t>(kDisplayModes[i].mode) != i) return false;
  return true;
}());

}  // namespace quendral
