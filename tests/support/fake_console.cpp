/*
 * Plays the scripted keys: typing appends steps, reading takes them from the front and moves the
 * clock.
 */
#include "support/fake_console.h"

#include "services/keys.h"

namespace quendral::test {

void FakeConsole::Type(std::string_view text) {
  for (char ch : text) Push(static_cast<unsigned char>(ch));
}

void FakeConsole::TypeAhead(std::string_view text) {
  for (char ch : text) script_.push_back({static_cast<unsigned char>(ch), 0, true});
}

std::optional<int> FakeConsole::ReadKey(double seconds) {
  ++flushes_;
  if (on_read_) on_read_();
  ran_out_ = script_.empty();
  if (ran_out_) return keys::kEsc;  // the input has ended
  Step& next = script_.front();
  // A key later than the time-out stays queued with the wait taken off: delay 5 read with 2
  // seconds leaves 3.
  if (seconds > 0 && next.delay > seconds) {
    next.delay -= seconds;
    Advance(seconds);
    return std::nullopt;
  }
  Advance(next.delay);
  int key = next.key;
  script_.pop_front();
  return key;
}

// Stops at the first key not marked pending, so type-ahead queued behind it stays.
void FakeConsole::DropPendingKeys() {
  while (!script_.empty() && script_.front().pending) script_.pop_front();
}

}  // namespace quendral::test
