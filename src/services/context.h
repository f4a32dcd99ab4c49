// Everything a run of the program works with, in one object passed by
// reference: the screen and the devices underneath, keyboard, form, line output
// and table services built on them, and the run's shared values. A test
// builds a fresh one over a FakeConsole and a FakeClock.
#pragma once

#include <string>
#include <vector>

#include "services/clock.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/form.h"
#include "services/keyboard.h"
#include "services/lineout.h"
#include "services/screen.h"
#include "services/speaker.h"
#include "services/workarea.h"

namespace quendral {

// The values the main procedure creates and every routine it calls reads.
struct SharedValues {
  std::string NORMCOLOR;              // colour string of all output
  double SHADOW = 3;                  // attribute of the cells under a box's shadow
  bool BADFILE = true;                // true until both names pass the existence test
  std::string BBSFILE;                // name of the board's list file
  std::string MYFILE;                 // name of the user's list file
  std::vector<std::string> PCHOICES;  // pop-up menu entries: entry Z at index Z-1
};

// What the progress bar drew last: drawing the same bar again on a screen
// that has not changed since would change nothing.
struct ProgressMemo {
  uint64_t screen_revision = 0;
  int percent = -1;
};

class Context {
 public:
  Context(Screen& screen, Console& console, Clock& clock, Speaker& speaker)
      : screen(screen),
        console(console),
        clock(clock),
        speaker(speaker),
        keyboard(console),
        form(screen, keyboard),
        errors(screen, keyboard, console),
        out(screen, errors),
        tables(errors, clock) {
    tables.SetBeforePass([&console] { console.Flush(); });
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool ISCOLOR() const { return console.IsColor(); }
  // Clears the screen to character 255 and drops pending input fields.
  void ClearScreen() {
    screen.Clear();
    form.ReleaseFields();
  }
  // Ends the program: closes every file, keeps the screen. Unwinds to main.
  [[noreturn]] void Quit(int status = 0);

  Screen& screen;
  Console& console;
  Clock& clock;
  Speaker& speaker;
  Keyboard keyboard;
  Form form;
  ErrorHandler errors;
  LineOutput out;
  WorkAreas tables;
  SharedValues shared;
  ProgressMemo progress;
};

}  // namespace quendral
