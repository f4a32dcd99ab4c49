// Reads fields from a stream packed least significant bit first, as ZIP's
// old methods pack them. It never reads past its input: a field that
// would is refused, and cut() stays true from then on.
#pragma once

#include <cstdint>

#include "archives/decoded.h"

namespace quendral::archives {

class LsbBits {
 public:
  explicit LsbBits(Bytes in) : in_(in) {}

  // The next `count` bits (at most 24), the first read in the lowest bit;
  // false when the input ends first.
  bool Read(int count, std::uint32_t& value) {
    while (held_ < count) {
      if (next_ == in_.size()) {
        cut_ = true;
        return false;
      }
      buffer_ |= std::uint32_t{in_[next_++]} << held_;
      held_ += 8;
    }
    value = buffer_ & ((std::uint32_t{1} << count) - 1);
    buffer_ >>= count;
    held_ -= count;
    return true;
  }
  bool cut() const { return cut_; }

 private:
  Bytes in_;
  std::size_t next_ = 0;
  std::uint32_t buffer_ = 0;
  int held_ = 0;
  bool cut_ = false;
};

}  // namespace quendral::archives
