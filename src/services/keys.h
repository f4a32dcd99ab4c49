// Key codes as INKEY returns them: a character's own code, the control
// codes below for the cursor keys, negative codes for F2 to F10, and codes
// of 256 and more for keys the form editor knows but the program never asks
// for by number.
#pragma once

namespace quendral::keys {

constexpr int kHome = 1;
constexpr int kCtrlC = 3;
constexpr int kPgDn = 3;
constexpr int kRight = 4;
constexpr int kCtrlD = 4;
constexpr int kUp = 5;
constexpr int kCtrlE = 5;
constexpr int kEnd = 6;
constexpr int kDel = 7;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kCtrlJ = 10;
constexpr int kEnter = 13;
constexpr int kPgUp = 18;
constexpr int kCtrlR = 18;
constexpr int kLeft = 19;
constexpr int kCtrlS = 19;
constexpr int kIns = 22;
constexpr int kCtrlW = 23;
constexpr int kDown = 24;
constexpr int kCtrlX = 24;
constexpr int kEsc = 27;
constexpr int kF1 = 28;
constexpr int kBackTab = 271;  // Shift-Tab
// The code of function key Fn, 1 to 10: F1 is 28, F2 to F10 are -1 to -9.
constexpr int FunctionKey(int n) { return n == 1 ? kF1 : -(n - 1); }

}  // namespace quendral::keys
