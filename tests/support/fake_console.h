// A console for tests that keeps the contract of services/console.h: keys
// come from a script, each after an optional delay measured on a FakeClock;
// timed waits move that clock instead of sleeping. The script is all the
// input there is: once it is used up every read, timed or not, returns Esc
// at once and the clock stays. A test that needs a timed wait to run out
// queues a key that comes later than the time-out.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/console.h"
#include "support/fake_clock.h"

namespace quendral::test {

class FakeConsole : public Console {
 public:
  explicit FakeConsole(FakeClock* clock = nullptr, bool color = true)
      : clock_(clock), color_(color) {}

  // Queues one key that arrives `after_seconds` after the previous one was read.
  void Push(int key, double after_seconds = 0) { script_.push_back({key, after_seconds}); }
  // Queues each byte of `text` as a key.
  void Type(std::string_view text);
  // Queues keys that were typed before the next read, so that a drop of
  // pending keys removes them.
  void TypeAhead(std::string_view text);

  // Runs `hook` before every read, so a test can look at the screen while
  // a dialog waits.
  void OnRead(std::function<void()> hook) { on_read_ = std::move(hook); }

  std::optional<int> ReadKey(double seconds) override;
  void DropPendingKeys() override;
  void Flush() override { ++flushes_; }
  bool IsColor() const override { return color_; }
  void Bell() override {}  // beeps are counted at the speaker (recording_speaker.h)
  void Diagnostic(std::string_view message) override { diagnostics_.emplace_back(message); }
  bool KeysRanOut() const override { return ran_out_; }
  int Summary(std::string_view line) override {
    summaries_.emplace_back(line);
    return summary_error_;
  }
  // The system's error number every later summary fails with (0: none).
  void FailSummaries(int error) { summary_error_ = error; }
  void Failed(std::string_view message) override { failures_.emplace_back(message); }
  // A console that shows lines: what is said and asked is kept in transcript().
  void ShowLines() { shows_lines_ = true; }
  bool ShowsLines() const override { return shows_lines_; }
  void Say(std::string_view line) override { (transcript_ += line) += '\n'; }
  void Ask(std::string_view prompt) override { (transcript_ += prompt) += ' '; }

  int flushes() const { return flushes_; }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }
  const std::vector<std::string>& summaries() const { return summaries_; }
  const std::vector<std::string>& failures() const { return failures_; }
  const std::string& transcript() const { return transcript_; }
  size_t keys_left() const { return script_.size(); }

 private:
  struct Step {
    int key;
    double delay;
    bool pending = false;
  };
  void Advance(double seconds) {
    if (clock_) clock_->Advance(seconds);
  }

  FakeClock* clock_;
  bool color_;
  std::deque<Step> script_;
  std::function<void()> on_read_;
  bool ran_out_ = false;
  int flushes_ = 0;
  std::vector<std::string> diagnostics_;
  std::vector<std::string> summaries_;
  std::vector<std::string> failures_;
  bool shows_lines_ = false;
  std::string transcript_;
  int summary_error_ = 0;
};

}  // namespace quendral::test
