#include "archives/lzwcrunch.h"

#include <array>
#include <memory>

#include "archives/msbbits.h"

namespace quendral::archives {
namespace {

constexpr unsigned kEnd = 256;
constexpr unsigned kReset = 257;
constexpr unsigned kFillerA = 258;
constexpr unsigned kFillerB = 259;
constexpr unsigned kFirstString = 260;
constexpr unsigned kEntries = 4096;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;
constexpr unsigned kHashSlots = 5003;
constexpr std::uint16_t kEmpty = 0xFFFF;
// The prefixes under which the writer hashes its initial entries: they
// decide which slots are taken, so they are the writer's own.
constexpr unsigned kLiteralPrefix = 0x6FFF;
constexpr unsigned kReservedPrefix = 0x7FFF;

class Table {
 public:
  void Reset() {
    slot_.fill(kEmpty);
    for (unsigned code = 0; code < kFirstString; ++code) {
      const bool literal = code < 256;
      prefix_[code] = kEmpty;
      byte_[code] = first_[code] = static_cast<std::uint8_t>(literal ? code : 0);
      referenced_[code] = true;
      Hash(code, literal ? kLiteralPrefix : kReservedPrefix, byte_[code]);
    }
    next_ = kFirstString;
    width_ = kMinWidth;
  }

  int Width() const { return width_; }
  bool Full() const { return next_ == kEntries; }
  unsigned Next() const { return next_; }
  std::uint8_t First(unsigned code) const { return first_[code]; }

  void Add(unsigned prefix, std::uint8_t byte) {
    Set(next_, prefix, byte);
    Hash(next_, prefix, byte);
    ++next_;
    if (next_ >= (1u << width_) - 1 && width_ < kMaxWidth) ++width_;
  }

  // The first entry along (prefix, byte)'s probe sequence that no code
  // has used takes the new string; none found, nothing changes.
  void Reassign(unsigned prefix, std::uint8_t byte) {
    const unsigned step = Start(prefix, byte);
    for (unsigned s = step; slot_[s] != kEmpty; s = (s + step) % kHashSlots) {
      if (!referenced_[slot_[s]]) {
        Set(slot_[s], prefix, byte);
        return;
      }
    }
  }

  // The string of `code`, last byte first, into `reversed`; its length.
  std::size_t Spell(unsigned code, std::array<std::uint8_t, kEntries>& reversed) {
    referenced_[code] = true;
    std::size_t length = 0;
    for (unsigned c = code; c != kEmpty && length < kEntries; c = prefix_[c])
      reversed[length++] = byte_[c];
    return length;
  }

 private:
  static unsigned Start(unsigned prefix, std::uint8_t byte) {
    return ((((prefix >> 4) & 0xFF) ^ byte) | ((prefix & 0x0F) << 8)) + 1;
  }
  void Hash(unsigned code, unsigned prefix, std::uint8_t byte) {
    const unsigned step = Start(prefix, byte);
    unsigned s = step;
    while (slot_[s] != kEmpty) s = (s + step) % kHashSlots;
    slot_[s] = static_cast<std::uint16_t>(code);
  }
  void Set(unsigned code, unsigned prefix, std::uint8_t byte) {
    prefix_[code] = static_cast<std::uint16_t>(prefix);
    byte_[code] = byte;
    first_[code] = first_[prefix];
    referenced_[code] = false;
  }

  std::array<std::uint16_t, kEntries> prefix_;  // kEmpty: a literal
  std::array<std::uint8_t, kEntries> byte_;
  std::array<std::uint8_t, kEntries> first_;  // the first byte of the string
  std::array<bool, kEntries> referenced_;
  std::array<std::uint16_t, kHashSlots> slot_;
  unsigned next_ = kFirstString;
  int width_ = kMinWidth;
};

struct State {
  Table table;
  std::array<std::uint8_t, kEntries> reversed;
  std::array<std::uint8_t, kEntries> string;
};

}  // namespace

Decoded ExpandCrunchLzw(Bytes codes, Sink& out, std::size_t& used) {
  auto state = std::make_unique<State>();
  Table& table = state->table;
  table.Reset();
  MsbBits bits(codes);
  bool first = true;
  unsigned previous = 0;
  for (;;) {
    const unsigned code = bits.Get(table.Width());
    if (bits.Overrun()) return Damaged("cut short in the compressed data");
    if (code == kEnd) break;
    if (code == kReset) {
      table.Reset();
      first = true;
      continue;
    }
    if (code == kFillerA || code == kFillerB) continue;
    // A new string: the previous one and the first byte of this one. When
    // this code is the entry about to be made, its first byte is the
    // previous string's.
    bool made = first;
    if (first) {
      if (code >= 256) return Damaged("a string code where a literal must come");
      first = false;
    } else if (!table.Full() && code >= table.Next()) {
      if (code > table.Next()) return Damaged("a code past the table");
      table.Add(previous, table.First(previous));
      made = true;
    }
    const std::size_t length = table.Spell(code, state->reversed);
    for (std::size_t i = 0; i < length; ++i) state->string[i] = state->reversed[length - 1 - i];
    if (!out.Write(state->string.data(), length)) return out.Refusal();
    if (!made && table.Full()) {
      table.Reassign(previous, table.First(code));
    } else if (!made) {
      table.Add(previous, table.First(code));
    }
    previous = code;
  }
  used = bits.UsedBytes();
  return {};
}

}  // namespace quendral::archives
