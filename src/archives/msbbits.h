// A reader of bits most significant first, for the LZSS and LZW methods.
// Reading past the end yields zero bits and is noticed afterwards by
// Overrun, so that a decoder's inner loop tests once a symbol.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archives/decoded.h"

namespace quendral::archives {

class MsbBits {
 public:
  explicit MsbBits(Bytes in) : in_(in) {}

  // n is at most 24.
  unsigned Peek(int n) {
    while (have_ < n) {
      buffer_ = (buffer_ << 8) | (next_ < in_.size() ? in_[next_] : 0u);
      ++next_;
      have_ += 8;
    }
    return static_cast<unsigned>(buffer_ >> (have_ - n)) & ((1u << n) - 1);
  }
  void Skip(int n) { have_ -= n; }
  unsigned Get(int n) {
    const unsigned value = Peek(n);
    Skip(n);
    return value;
  }
  // The bits taken so far.
  std::uint64_t Used() const { return next_ * std::uint64_t{8} - static_cast<unsigned>(have_); }
  // The bytes that hold them: where a check value after the stream starts.
  std::size_t UsedBytes() const { return static_cast<std::size_t>((Used() + 7) / 8); }
  bool Overrun() const { return Used() > in_.size() * std::uint64_t{8}; }

 private:
  Bytes in_;
  std::size_t next_ = 0;
  std::uint64_t buffer_ = 0;
  int have_ = 0;
};

}  // namespace quendral::archives
