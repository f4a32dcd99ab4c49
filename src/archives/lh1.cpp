#include "archives/lh1.h"

#include <algorithm>
#include <array>

#include "archives/msbbits.h"
#include "archives/sink.h"

namespace quendral::archives::lh1 {
namespace {

constexpr int kMaxSymbols = 315;
constexpr int kMaxNodes = 2 * kMaxSymbols - 1;
constexpr std::uint16_t kRebuildAt = 0x8000;  // the root's frequency that halves the tree
constexpr int kFirstLength = 3;

// The adaptive tree: nodes in order of non-decreasing frequency, the root
// last. child_[n] at or past nodes_ is the leaf of symbol child_[n] - nodes_;
// otherwise n's children are child_[n] (bit 0) and child_[n] + 1 (bit 1).
// parent_[nodes_ + s] is the node of symbol s's leaf. Encoder and decoder
// must update it identically, so the steps are kept exactly.
class Tree {
 public:
  explicit Tree(int symbols) : symbols_(symbols), nodes_(2 * symbols - 1), root_(nodes_ - 1) {
    for (int i = 0; i < symbols_; ++i) {
      freq_[i] = 1;
      child_[i] = nodes_ + i;
      parent_[nodes_ + i] = i;
    }
    for (int i = 0, j = symbols_; j < nodes_; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      child_[j] = i;
      parent_[i] = parent_[i + 1] = j;
    }
    freq_[nodes_] = 0xFFFF;  // a sentinel above every node
    parent_[root_] = 0;
  }

  int Decode(MsbBits& bits) {
    int n = child_[root_];
    while (n < nodes_) n = child_[n + static_cast<int>(bits.Get(1))];
    const int symbol = n - nodes_;
    Update(symbol);
    return symbol;
  }

 private:
  void Update(int symbol) {
    if (freq_[root_] == kRebuildAt) Rebuild();
    int n = parent_[nodes_ + symbol];
    do {
      const unsigned k = ++freq_[n];
      if (k > freq_[n + 1]) {
        int l = n + 1;
        while (k > freq_[l + 1]) ++l;
        freq_[n] = freq_[l];
        freq_[l] = static_cast<std::uint16_t>(k);
        const int moved = child_[n];
        parent_[moved] = l;
        if (moved < nodes_) parent_[moved + 1] = l;
        const int other = child_[l];
        child_[l] = moved;
        parent_[other] = n;
        if (other < nodes_) parent_[other + 1] = n;
        child_[n] = other;
        n = l;
      }
      n = parent_[n];
    } while (n != 0);
  }

  // Halves the leaves' frequencies, keeping their order, and builds the
  // inner nodes again, each sorted in among those built so far.
  void Rebuild() {
    int j = 0;
    for (int i = 0; i < nodes_; ++i) {
      if (child_[i] >= nodes_) {
        freq_[j] = static_cast<std::uint16_t>((freq_[i] + 1) / 2);
        child_[j] = child_[i];
        ++j;
      }
    }
    for (int i = 0, node = symbols_; node < nodes_; i += 2, ++node) {
      const auto f = static_cast<std::uint16_t>(freq_[i] + freq_[i + 1]);
      int k = node - 1;
      while (f < freq_[k]) --k;
      ++k;
      std::copy_backward(freq_.begin() + k, freq_.begin() + node, freq_.begin() + node + 1);
      std::copy_backward(child_.begin() + k, child_.begin() + node, child_.begin() + node + 1);
      freq_[k] = f;
      child_[k] = i;
    }
    for (int i = 0; i < nodes_; ++i) {
      const int c = child_[i];
      parent_[c] = i;
      if (c < nodes_) parent_[c + 1] = i;
    }
  }

  int symbols_, nodes_, root_;
  std::array<std::uint16_t, kMaxNodes + 1> freq_{};
  std::array<int, kMaxNodes> child_{};
  std::array<int, kMaxNodes + kMaxSymbols> parent_{};
};

// The static code of a distance's upper six bits, looked up by the next
// eight bits: the value and the code's length. Lengths 3 to 8 take 1, 3,
// 8, 12, 24 and 16 values, in canonical order.
struct Upper {
  std::uint8_t value;
  std::uint8_t length;
};

constexpr std::array<Upper, 256> UpperTable() {
  std::array<Upper, 256> table{};
  constexpr int kCount[] = {1, 3, 8, 12, 24, 16};
  unsigned code = 0;
  int value = 0;
  for (int length = 3; length <= 8; ++length) {
    for (int i = 0; i < kCount[length - 3]; ++i, ++code, ++value) {
      const unsigned span = 1u << (8 - length);
      for (unsigned e = 0; e < span; ++e) {
        table[code * span + e] = {static_cast<std::uint8_t>(value),
                                  static_cast<std::uint8_t>(length)};
      }
    }
    code <<= 1;
  }
  return table;
}

constexpr auto kUpper = UpperTable();

struct Shape {
  int symbols;
  std::size_t ring;
  int raw_bits;  // low bits of a distance sent as they are
  bool end_code;
};

Shape ShapeOf(Variant variant) {
  switch (variant) {
    case Variant::kLzh:
      return {314, 4096, 6, false};
    case Variant::kCrlzhV1:
      return {315, 2048, 6, true};
    case Variant::kCrlzhV2:
      return {315, 2048, 5, true};
  }
  return {314, 4096, 6, false};
}

}  // namespace

Decoded Decode(Bytes in, Variant variant, std::uint64_t length, std::string& out,
               std::size_t& used) {
  const Shape shape = ShapeOf(variant);
  const std::size_t mask = shape.ring - 1;
  const int first_match = shape.end_code ? 257 : 256;
  const std::uint64_t start = out.size();
  Tree tree(shape.symbols);
  MsbBits bits(in);
  std::array<char, 4096> ring;
  ring.fill(' ');
  std::size_t at = 0;
  // A symbol takes a bit at the least, and a match of 60 bytes ten: no
  // stream gives more than 48 bytes a byte, whatever its header claims.
  if (!shape.end_code)
    out.reserve(start + std::min<std::uint64_t>(length, in.size() * std::uint64_t{48} + 64));
  // For -lh1- the header's length ends the stream; for CRLZH it is a bound.
  auto put = [&](char byte) {
    if (out.size() - start == length) return false;
    PushWithin(out, byte, static_cast<std::size_t>(start + length));
    ring[at++ & mask] = byte;
    return true;
  };
  while (shape.end_code || out.size() - start < length) {
    const int symbol = tree.Decode(bits);
    if (bits.Overrun()) return Damaged("cut short in the compressed data");
    if (shape.end_code && symbol == 256) break;
    if (symbol < 256) {
      if (!put(static_cast<char>(symbol))) return TooLarge(length);
      continue;
    }
    const Upper upper = kUpper[bits.Peek(8)];
    bits.Skip(upper.length);
    const std::size_t distance =
        (std::size_t{upper.value} << shape.raw_bits | bits.Get(shape.raw_bits)) + 1;
    if (bits.Overrun()) return Damaged("cut short in the compressed data");
    const int count = symbol - first_match + kFirstLength;
    std::size_t from = at - distance;
    for (int i = 0; i < count; ++i) {
      if (!put(ring[from++ & mask])) {
        if (shape.end_code) return TooLarge(length);
        break;
      }
    }
  }
  used = bits.UsedBytes();
  return {};
}

}  // namespace quendral::archives::lh1
