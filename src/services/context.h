// The run-time services in one object passed by reference: the screen and
// the devices underneath, and the keyboard, form, line output and table
// services built on them. The layers above add their own values to it. A
// test builds a fresh one over a fake console and a fake clock.
#pragma once

#include <memory>

#include "services/clock.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/form.h"
#include "services/keyboard.h"
#include "services/lineout.h"
#include "services/screen.h"
#include "services/speaker.h"

namespace quendral {

class WorkAreas;  // services/workarea.h: only the routines that use tables include it

class Context {
 public:
  Context(Screen& screen, Console& console, Clock& clock, Speaker& speaker);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool ISCOLOR() const { return console.IsColor(); }
  // Clears the screen to character 255 and drops pending input fields.
  void ClearScreen() {
    screen.Clear();
    form.ReleaseFields();
  }
  // Ends the program: closes every file, keeps the screen. Unwinds to main.
  // Only status 0 puts a printer file in place.
  [[noreturn]] void Quit(int status = 0);

  Screen& screen;
  Console& console;
  Clock& clock;
  Speaker& speaker;
  Keyboard keyboard;
  Form form;
  ErrorHandler errors;

 private:
  // Declared here, so that the tables (and the folder's lock they hold)
  // go after the line output: the lock lasts until the report and work
  // files are dealt with.
  std::unique_ptr<WorkAreas> owned_tables_;

 public:
  WorkAreas& tables;
  LineOutput out;
};

}  // namespace quendral
