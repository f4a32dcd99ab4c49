/*
 * Undoes two coding stages in one pass: follower sets predict each byte from the one before it,
 * and the resulting bytes are read as literals and back-references. Run loads the sets first,
 * because they precede the coded data in the same bit reader, then pulls bytes through
 * Intermediate as it needs them. It stops once size bytes have been appended to out, whatever
 * input remains.
 */
#include "archives/unreduce.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "archives/lsbbits.h"
#include "archives/sink.h"

namespace quendral::archives {

namespace {

constexpr std::uint8_t kDle = 144;
constexpr std::uint32_t kMostFollowers = 32;

struct Followers {
  std::array<std::array<std::uint8_t, kMostFollowers>, 256> of{};
  std::array<std::uint32_t, 256> count{};
};

// The bits of an index into N followers: the fewest that hold N - 1, and
// one for a single follower (as every known writer and reader has it).
int IndexBits(std::uint32_t n) {
  // For five followers, 2 and 4 are too few and 8 is enough, so the index takes 3 bits.
  int bits = 1;
  while ((std::uint32_t{1} << bits) < n) ++bits;
  return bits;
}

bool ReadFollowers(LsbBits& bits, Followers& followers, const char*& failure) {
  // The sets are stored from byte 255 down to 0; another order would give them to the wrong bytes.
  for (int byte = 255; byte >= 0; --byte) {
    std::uint32_t& count = followers.count[byte];
    if (!bits.Read(6, count)) return (failure = "cut short in the follower sets"), false;
    if (count > kMostFollowers) return (failure = "a follower set holds more than 32 bytes"), false;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t value = 0;
      if (!bits.Read(8, value)) return (failure = "cut short in the follower sets"), false;
      followers.of[byte][i] = static_cast<std::uint8_t>(value);
    }
  }
  return true;
}

// The byte stream the follower sets code, which holds the literals and
// the copies of the second stage.
class Intermediate {
 public:
  Intermediate(LsbBits& bits, const Followers& followers) : bits_(bits), followers_(followers) {}

  bool Next(std::uint8_t& byte) {
    const std::uint32_t count = followers_.count[last_];
    std::uint32_t value = 0;
    std::uint32_t literal = 1;
    // An empty set has no flag bit: literal stays 1 and eight plain bits follow.
    if (count > 0 && !bits_.Read(1, literal)) return false;
    if (literal) {
      if (!bits_.Read(8, value)) return false;
    } else {
      std::uint32_t index = 0;
      if (!bits_.Read(IndexBits(count), index)) return false;
      // An index past the set: the stream is not what its writer wrote.
      if (index >= count) return (bad_index_ = true), false;
      value = followers_.of[last_][index];
    }
    // Length and distance bytes become the context for the next byte too, not just literals.
    last_ = static_cast<std::uint8_t>(value);
    byte = last_;
    return true;
  }
  bool bad_index() const { return bad_index_; }

 private:
  LsbBits& bits_;
  const Followers& followers_;
  std::uint8_t last_ = 0;
  bool bad_index_ = false;
};

Decoded Run(Bytes in, int factor, std::uint64_t size, std::string& out) {
  LsbBits bits(in);
  auto followers = std::make_unique<Followers>();
  const char* failure = nullptr;
  if (!ReadFollowers(bits, *followers, failure)) return Damaged(failure);
  Intermediate stream(bits, *followers);
  const std::uint8_t length_mask = static_cast<std::uint8_t>(0xFF >> factor);
  const std::size_t start = out.size();
  const std::uint64_t end = start + size;
  const auto cut = [&] {
    return Damaged(stream.bad_index() ? "a follower index past its set" : "cut short");
  };
  while (out.size() < end) {
    std::uint8_t c = 0;
    if (!stream.Next(c)) return cut();
    if (c != kDle) {
      PushWithin(out, static_cast<char>(c), end);
      continue;
    }
    std::uint8_t v = 0;
    if (!stream.Next(v)) return cut();
    if (v == 0) {
      PushWithin(out, static_cast<char>(kDle), end);
      continue;
    }
    std::uint32_t length = v & length_mask;
    if (length == length_mask) {
      std::uint8_t more = 0;
      if (!stream.Next(more)) return cut();
      length += more;
    }
    std::uint8_t low = 0;
    if (!stream.Next(low)) return cut();
    // With factor 2, v = 0x45 and low = 9, the low six bits give length 5, so 8 bytes are copied,
    // and the top two bits give distance 256 + 9 + 1 = 266.
    const std::size_t distance = (std::size_t{v} >> (8 - factor)) * 256 + low + 1;
    const std::uint64_t copy = std::min<std::uint64_t>(length + 3, end - out.size());
    // Bytes before the start of the member read as zeros.
    for (std::uint64_t i = 0; i < copy; ++i) {
      // Copying one byte at a time lets a copy overlap its own output: distance 1 repeats the last
      // byte.
      const std::size_t at = out.size() - start;
      PushWithin(out, at >= distance ? out[out.size() - distance] : '\0', end);
    }
  }
  return {};
}

}  // namespace

Decoded Unreduce(Bytes in, int factor, std::uint64_t size, std::string& out) {
  try {
    return Run(in, factor, size, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace quendral::archives
