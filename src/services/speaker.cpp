/*
 * Turns a tone into a bell and a blocking sleep: 9.1 ticks hold the calling thread for half a
 * second.
 */
#include "services/speaker.h"

#include <chrono>
#include <thread>

#include "services/console.h"

namespace quendral {

void ConsoleSpeaker::TONE(double frequency, double ticks) {
  if (frequency >= 20) console_.Bell();
  if (ticks > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kTicksPerSecond));
}

}  // namespace quendral
