/*
 * Splits each incoming buffer into plain stretches and escape pairs and forwards the expansion to
 * the next sink, keeping the pending escape and the run byte between calls so that a pair may
 * straddle two writes.
 */
#include "archives/rle90.h"

#include <algorithm>
#include <array>

namespace quendral::archives {
namespace {

constexpr std::uint8_t kEscape = 0x90;

}  // namespace

bool Rle90Sink::Write(const std::uint8_t* bytes, std::size_t n) {
  const std::uint8_t* const end = bytes + n;
  while (bytes != end) {
    if (escaped_) {
      escaped_ = false;
      const std::uint8_t count = *bytes++;
      if (count == 0) {
        if (!next_.Write(&kEscape, 1)) return false;
        continue;
      }
      std::array<std::uint8_t, 255> run;
      // The byte itself has already gone out, so a count of 4 adds three copies and 1 adds none.
      std::fill_n(run.begin(), count - 1, run_byte_);
      if (!next_.Write(run.data(), count - 1u)) return false;
      continue;
    }
    // Plain bytes up to the next escape go on in one piece.
    const std::uint8_t* escape = std::find(bytes, end, kEscape);
    if (escape != bytes) {
      if (!next_.Write(bytes, static_cast<std::size_t>(escape - bytes))) return false;
      run_byte_ = escape[-1];
    }
    bytes = escape;
    if (bytes != end) {
      escaped_ = true;
      ++bytes;
    }
  }
  return true;
}

}  // namespace quendral::archives
