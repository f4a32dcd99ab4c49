#include "archives/unshrink.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "archives/lsbbits.h"
#include "archives/sink.h"

namespace quendral::archives {

namespace {

constexpr int kFirstWidth = 9;
constexpr int kLastWidth = 13;
constexpr int kCodes = 1 << kLastWidth;
constexpr std::uint32_t kControl = 256;
constexpr int kFirstSlot = 257;
constexpr int kNone = -1;

// The table of dynamic entries. A slot's string is its prefix's string
// and its last byte, resolved when the code is used: after a partial
// clear a slot may name a freed prefix, whose string is whatever that slot
// holds by the time the code comes.
class Table {
 public:
  Table() {
    for (int code = 0; code < 256; ++code) {
      prefix_[code] = kNone;
      last_[code] = static_cast<std::uint8_t>(code);
      used_[code] = true;
    }
    for (int code = 256; code < kCodes; ++code) used_[code] = code == 256;
  }

  bool used(int code) const { return used_[code]; }
  int free_slot() const { return free_; }

  void Fill(int slot, int prefix, std::uint8_t last) {
    prefix_[slot] = prefix;
    last_[slot] = last;
  }
  void Take(int slot) {
    used_[slot] = true;
    while (free_ < kCodes && used_[free_]) ++free_;
  }

  // The string of `code`, written backwards into `stack`; its length, or
  // 0 when the links loop (only a damaged stream makes them loop).
  int Resolve(int code, std::array<std::uint8_t, kCodes>& stack) const {
    int length = 0;
    for (; code != kNone; code = prefix_[code]) {
      if (length == kCodes) return 0;
      stack[length++] = last_[code];
    }
    return length;
  }

  // Frees every dynamic entry that is no other's prefix.
  void ClearLeaves() {
    std::vector<bool> prefix_of_some(kCodes, false);
    for (int slot = kFirstSlot; slot < kCodes; ++slot)
      if (used_[slot] && prefix_[slot] >= kFirstSlot) prefix_of_some[prefix_[slot]] = true;
    for (int slot = kFirstSlot; slot < kCodes; ++slot)
      if (used_[slot] && !prefix_of_some[slot]) used_[slot] = false;
    free_ = kFirstSlot;
    while (free_ < kCodes && used_[free_]) ++free_;
  }

 private:
  std::array<int, kCodes> prefix_{};
  std::array<std::uint8_t, kCodes> last_{};
  std::array<bool, kCodes> used_{};
  int free_ = kFirstSlot;
};

Decoded Run(Bytes in, std::uint64_t size, std::string& out) {
  LsbBits bits(in);
  auto table = std::make_unique<Table>();
  std::array<std::uint8_t, kCodes> stack;
  const std::uint64_t end = out.size() + size;
  int width = kFirstWidth;
  int previous = kNone;
  while (out.size() < end) {
    std::uint32_t code = 0;
    if (!bits.Read(width, code)) return Damaged("cut short");
    if (code == kControl) {
      std::uint32_t subcode = 0;
      if (!bits.Read(width, subcode)) return Damaged("cut short");
      if (subcode == 1 && width < kLastWidth) {
        ++width;
      } else if (subcode == 2) {
        table->ClearLeaves();
      } else {
        return Damaged("bad shrink control code");
      }
      continue;
    }
    const int slot = table->free_slot();
    const bool has_slot = slot < kCodes;
    if (previous == kNone) {
      if (code >= 256) return Damaged("first shrink code is no byte");
    } else if (!table->used(static_cast<int>(code))) {
      // The one unused code a stream may send is the slot it fills now,
      // whose string ends with its own first byte.
      if (!has_slot || static_cast<int>(code) != slot) return Damaged("undefined shrink code");
      const int length = table->Resolve(previous, stack);
      if (length == 0) return Damaged("shrink table loops");
      table->Fill(slot, previous, stack[length - 1]);
    }
    const int length = table->Resolve(static_cast<int>(code), stack);
    if (length == 0) return Damaged("shrink table loops");
    for (int i = length - 1; i >= 0 && out.size() < end; --i)
      PushWithin(out, static_cast<char>(stack[i]), end);
    if (previous != kNone && has_slot) {
      table->Fill(slot, previous, stack[length - 1]);
      table->Take(slot);
    }
    previous = static_cast<int>(code);
  }
  return {};
}

}  // namespace

Decoded Unshrink(Bytes in, std::uint64_t size, std::string& out) {
  try {
    return Run(in, size, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace quendral::archives
