// The device under the program: where keys come from and where the screen
// is shown. The real terminal, the script read from standard input and the
// test fake all implement it, and all keep the same contract:
//
// - Keys come in the order they were typed, each as its INKEY code.
// - A wait without a limit returns only with a key. A timed wait returns
//   a key that is there already at once, a key that comes before the time
//   is up as soon as it comes, and nothing once the time is up.
// - Once the input has ended (a script used up, a terminal that hung up),
//   the keys read before are all there was: every further read, timed or
//   not, returns Esc at once, as often as it is asked, and KeysRanOut says
//   that Esc was typed by no one.
// - Before every wait the display is brought up to date, as by Flush.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendral {

class Console {
 public:
  virtual ~Console() = default;
  // Waits up to `seconds` for the next key (seconds <= 0: no limit) and
  // returns its INKEY code, or nothing when the time ran out; Esc at once
  // when the input has ended. The display is brought up to date first.
  virtual std::optional<int> ReadKey(double seconds) = 0;
  // Forgets keys typed ahead, before now, and not yet read, where the
  // console can tell them from keys to come: a terminal does, a script keeps
  // every key (each was written for a question to come).
  virtual void DropPendingKeys() = 0;
  // Brings the display up to date with the screen now; nothing where
  // nothing is shown. No key is read or lost.
  virtual void Flush() = 0;
  // False for a monochrome display; fixed for the console's life.
  virtual bool IsColor() const = 0;
  // The speaker: one short sound, or nothing where there is none.
  virtual void Bell() = 0;
  // A message of the error handling, for a user who cannot see the screen:
  // it goes, once and as one line, where that user reads (standard error,
  // unless that is the terminal that shows the message already).
  virtual void Diagnostic(std::string_view message) = 0;
  // Text typed as keys (code page codes) in the encoding of the system's
  // file names, so that a name typed on the keyboard finds the file whose
  // name has those characters. Unchanged unless the keys were translated.
  virtual std::string SystemName(std::string_view typed) const { return std::string(typed); }
  // True when the last key ReadKey gave was typed by no one: the Esc that
  // stands in for input that has ended (a script used up, a terminal hung
  // up). A question answered that way was not answered.
  virtual bool KeysRanOut() const { return false; }
  // True for a terminal that cannot address the cursor: nothing of the
  // screen is shown, and the dialogs ask and tell in plain lines through
  // Say and Ask instead, their answers read as lines of keys ending in
  // Enter. Fixed for the console's life.
  virtual bool ShowsLines() const { return false; }
  // Where ShowsLines: `line` on a line of its own. Elsewhere nothing.
  virtual void Say(std::string_view /*line*/) {}
  // Where ShowsLines: `prompt` and a blank, the answer to be typed after
  // them on the same line. Elsewhere nothing.
  virtual void Ask(std::string_view /*prompt*/) {}
  // The one line that a complete run ends with: a script gets it on
  // standard output, a terminal once it is restored, below the last screen,
  // where the scrollback keeps it. 0 when it is written or kept for later,
  // else the system's error number (a full disk, a reader that has gone).
  virtual int Summary(std::string_view /*line*/) { return 0; }
  // The message that a run stopped by a failure ends with: a terminal shows
  // it once it is restored, as it does the summary; elsewhere Diagnostic
  // has given it already.
  virtual void Failed(std::string_view /*message*/) {}
  // What the handler of a signal that ends the program in the middle of
  // its work (where no wait notices the signal) calls once the terminal is
  // restored, with standard error's descriptor: async-signal-safe calls
  // only. nullptr for nothing. Where no signal is handled, ignored.
  virtual void NoteAtEndSignal(void (* /*note*/)(int fd)) {}
};

}  // namespace quendral
