// The speaker: TONE(f, d) sounds f Hz for d clock ticks (18.2 a second).
#pragma once

namespace quendral {

class Console;

constexpr double kTicksPerSecond = 18.2;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void TONE(double frequency, double ticks) = 0;
};

// Rings the console's bell and waits for the tone's length; a frequency
// below 20 Hz is silent but still takes its time.
class ConsoleSpeaker : public Speaker {
 public:
  explicit ConsoleSpeaker(Console& console) : console_(console) {}
  void TONE(double frequency, double ticks) override;

 private:
  Console& console_;
};

}  // namespace quendral
