// The run-time services in one object passed by reference: the screen and
// the devices underneath, and the keyboard, form, line output and table
// services built on them. The layers above add their own values to it. A
// test builds a fresh one over a fake console and a fake clock.
#pragma once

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

class Context {
 public:
  Context(Screen& screen, Console& console, Clock& clock, Speaker& speaker)
      : screen(screen),
        console(console),
        clock(clock),
        speaker(speaker),
        keyboard(console),
        form(screen, keyboard, console),
        errors(screen, keyboard, console),
        tables(errors, clock),
        out(screen, errors) {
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
  WorkAreas tables;  // holds the folder's lock until the report and work files are dealt with
  LineOutput out;
};

}  // namespace quendral
