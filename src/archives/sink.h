// Where a method decoder puts what it decodes. A decoder writes into a
// Sink; a stage such as run-length expansion is a Sink that writes into
// the next one; the last one is a BoundedSink, which appends to a string
// and refuses every byte past its bound, so that no chain of stages ever
// holds more than the bound in memory.
//
// Write may throw std::bad_alloc (the string grows); the container or
// stand-alone format that builds the chain catches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

// Gives `out` room for `more` bytes more, its capacity never past `limit`
// (which leaves room for them): how every decoder's output grows, so that
// what a member takes in memory is bounded by its bound, not twice it.
void GrowWithin(std::string& out, std::size_t more, std::size_t limit);

// Appends `byte` to `out`, which must hold less than `limit`.
inline void PushWithin(std::string& out, char byte, std::size_t limit) {
  if (out.size() == out.capacity()) GrowWithin(out, 1, limit);
  out.push_back(byte);
}

class Sink {
 public:
  virtual ~Sink() = default;
  // Takes bytes[0, n); false when the output would pass its bound (what
  // fits is kept, the rest dropped).
  virtual bool Write(const std::uint8_t* bytes, std::size_t n) = 0;
  // The output has reached its bound: one byte more would be refused.
  virtual bool Full() const = 0;
  // The result to give when Write was refused.
  virtual Decoded Refusal() const = 0;
};

class BoundedSink final : public Sink {
 public:
  // Appends to `out`, which it leaves as it is, at most `bound` bytes;
  // `out`'s capacity grows no further than that either.
  BoundedSink(std::string& out, std::uint64_t bound) : out_(out), room_(bound), bound_(bound) {}

  bool Write(const std::uint8_t* bytes, std::size_t n) override;
  bool Full() const override { return room_ == 0; }
  Decoded Refusal() const override { return TooLarge(bound_); }

 private:
  std::string& out_;
  std::uint64_t room_;  // bytes still allowed
  std::uint64_t bound_;
};

}  // namespace quendral::archives
