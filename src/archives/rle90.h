// Run-length expansion with the escape byte 0x90, the "packing" of ARC
// members and the last stage of squeezed and crunched data:
//
//   a byte b other than 0x90   b, which becomes the byte a run repeats
//   0x90 0x00                  a literal 0x90 (the run byte stays as it was)
//   0x90 n, n >= 1             n - 1 more copies of the run byte
//
// A run before any byte repeats 0x00; an escape that ends the input adds
// nothing. The checks of every format that uses it cover the expanded
// bytes, so a damaged run shows there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archives/sink.h"

namespace quendral::archives {

// Expands the bytes written to it into `next`.
class Rle90Sink final : public Sink {
 public:
  explicit Rle90Sink(Sink& next) : next_(next) {}

  bool Write(const std::uint8_t* bytes, std::size_t n) override;
  bool Full() const override { return next_.Full(); }
  Decoded Refusal() const override { return next_.Refusal(); }

 private:
  Sink& next_;
  std::uint8_t run_byte_ = 0;
  bool escaped_ = false;  // the last byte taken was an unpaired 0x90
};

}  // namespace quendral::archives
