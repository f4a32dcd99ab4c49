#include "archives/explode.h"

#include <algorithm>
#include <array>
#include <new>

#include "archives/lsbbits.h"
#include "archives/sink.h"

namespace quendral::archives {

namespace {

constexpr int kLongestCode = 16;
constexpr std::uint32_t kLongLength = 63;  // the length code that takes 8 more bits

// A Shannon-Fano tree as a canonical code whose bits are read inverted:
// its codes are those of the canonical Huffman code of the same lengths,
// each bit complemented.
class Tree {
 public:
  // Reads the stored lengths of `values` values; false when the stream is
  // cut or they do not make one code.
  bool Read(LsbBits& bits, int values, const char*& failure) {
    std::uint32_t pairs = 0;
    if (!bits.Read(8, pairs)) return Fail(failure, "cut short in a tree");
    std::array<std::uint8_t, 256> lengths{};
    int filled = 0;
    for (std::uint32_t i = 0; i <= pairs; ++i) {
      std::uint32_t pair = 0;
      if (!bits.Read(8, pair)) return Fail(failure, "cut short in a tree");
      const int repeat = static_cast<int>(pair >> 4) + 1;
      if (filled + repeat > values) return Fail(failure, "a tree gives too many lengths");
      std::fill_n(lengths.begin() + filled, repeat, static_cast<std::uint8_t>((pair & 15) + 1));
      filled += repeat;
    }
    if (filled != values) return Fail(failure, "a tree gives too few lengths");
    return Build(lengths, values) || Fail(failure, "a tree makes no code");
  }

  // The next value; false when the stream is cut or holds no code.
  bool Decode(LsbBits& bits, std::uint32_t& value) const {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
      std::uint32_t bit = 0;
      if (!bits.Read(1, bit)) return false;
      code |= static_cast<int>(bit ^ 1);
      const int count = count_[length];
      if (code - first < count) {
        value = symbol_[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }

 private:
  static bool Fail(const char*& failure, const char* words) {
    failure = words;
    return false;
  }

  bool Build(const std::array<std::uint8_t, 256>& lengths, int values) {
    count_.fill(0);
    for (int v = 0; v < values; ++v) ++count_[lengths[v]];
    // More codes of a length than the shorter ones leave room for: no code.
    int room = 1;
    for (int length = 1; length <= kLongestCode; ++length) {
      room = (room << 1) - count_[length];
      if (room < 0) return false;
    }
    std::array<int, kLongestCode + 2> next{};
    for (int length = 1; length <= kLongestCode; ++length)
      next[length + 1] = next[length] + count_[length];
    for (int v = 0; v < values; ++v) symbol_[next[lengths[v]]++] = static_cast<std::uint16_t>(v);
    return true;
  }

  std::array<int, kLongestCode + 1> count_{};
  std::array<std::uint16_t, 256> symbol_{};
};

Decoded Run(Bytes in, const ImplodeMode& mode, std::uint64_t size, std::string& out) {
  LsbBits bits(in);
  Tree literals, lengths, distances;
  const char* failure = nullptr;
  if ((mode.literal_tree && !literals.Read(bits, 256, failure)) ||
      !lengths.Read(bits, 64, failure) || !distances.Read(bits, 64, failure))
    return Damaged(failure);
  const int low_bits = mode.large_window ? 7 : 6;
  const std::size_t start = out.size();
  const std::uint64_t end = start + size;
  while (out.size() < end) {
    std::uint32_t literal = 0;
    if (!bits.Read(1, literal)) return Damaged("cut short");
    if (literal) {
      std::uint32_t byte = 0;
      if (!(mode.literal_tree ? literals.Decode(bits, byte) : bits.Read(8, byte)))
        return Damaged(bits.cut() ? "cut short" : "no such literal code");
      PushWithin(out, static_cast<char>(byte), end);
      continue;
    }
    std::uint32_t low = 0, high = 0, length = 0, extra = 0;
    if (!bits.Read(low_bits, low) || !distances.Decode(bits, high) ||
        !lengths.Decode(bits, length) || (length == kLongLength && !bits.Read(8, extra)))
      return Damaged(bits.cut() ? "cut short" : "no such length or distance code");
    const std::size_t distance = ((high << low_bits) | low) + 1;
    const std::uint64_t copy = std::min<std::uint64_t>(
        length + extra + static_cast<std::uint32_t>(mode.minimum_match), end - out.size());
    // Bytes before the start of the member read as zeros.
    for (std::uint64_t i = 0; i < copy; ++i) {
      const std::size_t at = out.size() - start;
      PushWithin(out, at >= distance ? out[out.size() - distance] : '\0', end);
    }
  }
  return {};
}

}  // namespace

Decoded Explode(Bytes in, const ImplodeMode& mode, std::uint64_t size, std::string& out) {
  try {
    return Run(in, mode, size, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace quendral::archives
