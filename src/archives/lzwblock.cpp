#include "archives/lzwblock.h"

#include <cassert>
#include <cstdint>
#include <vector>

namespace quendral::archives {
namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kFirstString = 257;

// Codes of a few bits, LSB first, from a span that is never read past.
class CodeReader {
 public:
  explicit CodeReader(Bytes bytes) : bytes_(bytes), total_(std::uint64_t{bytes.size()} * 8) {}

  bool Has(int width) const { return position_ + unsigned(width) <= total_; }

  // The next `width` bits; Has(width) must hold.
  std::uint32_t Read(int width) {
    std::size_t at = static_cast<std::size_t>(position_ >> 3);
    const unsigned shift = position_ & 7;
    std::uint32_t window = 0;
    const std::size_t last = static_cast<std::size_t>((position_ + unsigned(width) - 1) >> 3);
    for (unsigned got = 0; at <= last; ++at, got += 8) window |= std::uint32_t{bytes_[at]} << got;
    position_ += unsigned(width);
    return (window >> shift) & ((1u << width) - 1);
  }

  // Drops the rest of the group of eight `width`-bit codes being read;
  // the next group starts where this one ends.
  void EndGroup(int width) {
    const std::uint64_t group_bits = std::uint64_t(width) * 8;
    const std::uint64_t into = (position_ - group_start_) % group_bits;
    if (into != 0) position_ += group_bits - into;
    if (position_ > total_) position_ = total_;
    group_start_ = position_;
  }

 private:
  Bytes bytes_;
  std::uint64_t total_;
  std::uint64_t position_ = 0;     // in bits
  std::uint64_t group_start_ = 0;  // where the current group began
};

}  // namespace

Decoded ExpandLzwBlock(Bytes codes, int max_width, Sink& out) {
  assert(max_width >= kLzwMinWidth && max_width <= kLzwMaxWidth);
  const std::uint32_t limit = 1u << max_width;
  std::vector<std::uint16_t> prefix(limit);
  std::vector<std::uint8_t> suffix(limit);
  // A string is built backwards from the end: each link of its chain leads
  // to a smaller code, so no string is longer than the table.
  std::vector<std::uint8_t> string(limit);

  CodeReader in(codes);
  int width = kLzwMinWidth;
  std::uint32_t next = kFirstString;
  bool first = true;  // at the start or after a clear: a literal comes
  std::uint32_t previous = 0;
  std::uint8_t previous_head = 0;  // the first byte of the previous string
  while (in.Has(width)) {
    const std::uint32_t code = in.Read(width);
    if (code == kClear) {
      in.EndGroup(width);
      width = kLzwMinWidth;
      next = kFirstString;
      first = true;
      continue;
    }
    if (first) {
      if (code > 0xFF)
        return Damaged("LZW string code " + std::to_string(code) + " where a byte must come");
      previous = code;
      previous_head = static_cast<std::uint8_t>(code);
      if (!out.Write(&previous_head, 1)) return out.Refusal();
      first = false;
      continue;
    }
    if (code > next)
      return Damaged("LZW code " + std::to_string(code) + " before its string exists");
    std::size_t at = limit;
    std::uint32_t link = code;
    if (code == next) {  // the string being defined: the previous one and its own first byte
      string[--at] = previous_head;
      link = previous;
    }
    while (link > 0xFF) {
      string[--at] = suffix[link];
      link = prefix[link];
    }
    const auto head = static_cast<std::uint8_t>(link);
    string[--at] = head;
    if (!out.Write(string.data() + at, limit - at)) return out.Refusal();
    if (next < limit) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = head;
      ++next;
      if (next > (1u << width) - 1 && width < max_width) {
        in.EndGroup(width);
        ++width;
      }
    }
    previous = code;
    previous_head = head;
  }
  return {};
}

}  // namespace quendral::archives
