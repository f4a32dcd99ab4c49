/*
 * Serves the program's keys from standard input and sends its messages to standard error, while
 * flush and bell do nothing.
 */
#include "services/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "services/keys.h"

namespace quendral {

namespace {

// Keys from standard input, one byte each; Esc forever at its end.
class ScriptConsole : public Console {
 public:
  std::optional<int> ReadKey(double) override {
    unsigned char byte;
    for (;;) {
      // Once a read yields no byte, at_end_ keeps standard input from being read again.
      if (at_end_ || ::read(STDIN_FILENO, &byte, 1) != 1) {
        at_end_ = true;
        return keys::kEsc;
      }
      // CR LF is one Enter: the LF after a CR is skipped, and clearing last_cr_ lets a further LF
      // count, so CR LF LF gives two.
      if (byte == '\n' && last_cr_) {
        last_cr_ = false;
        continue;
      }
      last_cr_ = byte == '\r';
      return byte == '\n' || byte == '\r' ? keys::kEnter : byte;
    }
  }
  void DropPendingKeys() override {}
  void Flush() override {}
  bool IsColor() const override { return true; }
  void Bell() override {}
  void Diagnostic(std::string_view message) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  }

 private:
  bool at_end_ = false;
  bool last_cr_ = false;
};

}  // namespace

std::unique_ptr<Console> OpenConsole(Screen&) { return std::make_unique<ScriptConsole>(); }

}  // namespace quendral
