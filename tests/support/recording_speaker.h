// A speaker for tests: remembers every tone and takes no time.
#pragma once

#include <vector>

#include "services/speaker.h"

namespace quendral::test {

class RecordingSpeaker : public Speaker {
 public:
  struct Tone {
    double frequency, ticks;
  };
  void TONE(double frequency, double ticks) override { tones_.push_back({frequency, ticks}); }
  const std::vector<Tone>& tones() const { return tones_; }

 private:
  std::vector<Tone> tones_;
};

}  // namespace quendral::test
