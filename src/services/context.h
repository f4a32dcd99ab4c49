// The run-time services in one object passed by reference: the screen and
// the devices underneath, the keyboard, form and line output built on
// them, and the lock on the folder whose files a run writes. The layers above add their own values
// to it. A test builds a fresh one over a fake console and a fake clock.
#pragma once

#include "services/clock.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/form.h"
#include "services/keyboard.h"
#include "services/lineout.h"
#include "services/screen.h"
#include "services/speaker.h"
#include "tables/fileio.h"

namespace quendral {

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
  // Ends the program: keeps the screen and unwinds to main, where every
  // file is closed on the way. Only status 0 puts a printer file in place.
  [[noreturn]] void Quit(int status = 0);

  Screen& screen;
  Console& console;
  Clock& clock;
  Speaker& speaker;
  Keyboard keyboard;
  Form form;
  ErrorHandler errors;
  // Declared here, so that the folders' locks go after the line output:
  // the locks last until the report and work files are dealt with.
  FolderLock folder_lock;        // the current folder's
  FolderLock other_folder_lock;  // the folder of a file written elsewhere
  LineOutput out;
};

}  // namespace quendral
