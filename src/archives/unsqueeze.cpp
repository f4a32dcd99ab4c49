/*
 * Checks the whole node table before reading a code bit, so the bit loop can follow children
 * without bounds tests. It then walks from node 0 to a leaf for each symbol and writes the byte to
 * the sink. Running out of bits, or a full sink under kStop, also succeeds but leaves end_code
 * false.
 */
#include "archives/unsqueeze.h"

#include <array>
#include <cstdint>

namespace quendral::archives {
namespace {

constexpr int kMaxNodes = 256;
constexpr int kEndSymbol = 256;

std::int16_t Signed16(Bytes bytes, std::size_t at) {
  return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

Decoded ExpandSqueeze(Bytes stream, Sink& out, AtBound at_bound, bool& end_code) {
  end_code = false;
  if (stream.size() < 2) return Damaged("cut short before the squeeze table");
  const int nodes = stream[0] | stream[1] << 8;
  if (nodes > kMaxNodes) return Damaged("squeeze table of " + std::to_string(nodes) + " nodes");
  const std::size_t bits_at = 2 + 4 * std::size_t(nodes);
  if (stream.size() < bits_at) return Damaged("cut short in the squeeze table");
  if (nodes == 0) {
    end_code = true;
    return {};
  }
  std::array<std::array<std::int16_t, 2>, kMaxNodes> child;
  for (int node = 0; node < nodes; ++node) {
    for (int bit = 0; bit < 2; ++bit) {
      const std::int16_t value = Signed16(stream, 2 + 4 * std::size_t(node) + 2 * bit);
      // With 10 nodes a child may be 0 to 9 or -257 to -1; -257 is the end code, as -(-257 + 1) =
      // 256.
      if (value >= nodes || value < -(kEndSymbol + 1)) {
        return Damaged("squeeze node " + std::to_string(node) + " leads outside the table");
      }
      child[node][bit] = value;
    }
  }

  // Kept from one byte to the next, since a code may straddle them.
  int node = 0;
  for (std::size_t at = bits_at; at < stream.size(); ++at) {
    const unsigned byte = stream[at];
    for (int bit = 0; bit < 8; ++bit) {
      const std::int16_t next = child[node][(byte >> bit) & 1];
      if (next >= 0) {
        node = next;
        continue;
      }
      node = 0;
      const int symbol = -(next + 1);
      if (symbol == kEndSymbol) {
        end_code = true;
        return {};
      }
      // Tested after the end code, so one that comes right at the bound is still reported.
      if (at_bound == AtBound::kStop && out.Full()) return {};
      const auto value = static_cast<std::uint8_t>(symbol);
      if (!out.Write(&value, 1)) return out.Refusal();
    }
  }
  return {};
}

}  // namespace quendral::archives
