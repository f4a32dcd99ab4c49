/*
 * Decodes two LZSS formats whose matches name absolute positions in a ring. Each decoder prepares
 * a Window, then reads literals and matches until the window is full; Put sends every byte to both
 * the output and the ring, so later matches can find it. Running out of input before that is
 * damage.
 */
#include "archives/larc.h"

#include <algorithm>
#include <array>

#include "archives/msbbits.h"
#include "archives/sink.h"

namespace quendral::archives::larc {
namespace {

// The ring both methods copy from, and the output it feeds.
template <std::size_t kSize>
class Window {
 public:
  Window(std::string& out, std::uint64_t length, std::size_t start)
      : out_(out), end_(out.size() + length), at_(start) {}

  bool Full() const { return out_.size() >= end_; }
  void Put(char byte) {
    // A match may run past the member's length; the surplus is dropped here, so the decoders need
    // not shorten it.
    if (Full()) return;
    PushWithin(out_, byte, end_);
    ring_[at_++ % kSize] = byte;
  }
  void Copy(std::size_t from, int count) {
    // Goes byte by byte because a match may reach bytes this same copy has just put in the ring.
    for (int i = 0; i < count; ++i) Put(ring_[(from + i) % kSize]);
  }
  std::array<char, kSize>& Ring() { return ring_; }

 private:
  std::string& out_;
  std::uint64_t end_;
  std::size_t at_;
  std::array<char, kSize> ring_{};
};

Decoded Cut() { return Damaged("cut short in the compressed data"); }

}  // namespace

Decoded DecodeLzs(Bytes in, std::uint64_t length, std::string& out) {
  // 2048 bytes of spaces; writing starts 17 bytes before the end.
  Window<2048> window(out, length, 2048 - 17);
  window.Ring().fill(' ');
  MsbBits bits(in);
  while (!window.Full()) {
    if (bits.Get(1) == 1) {
      window.Put(static_cast<char>(bits.Get(8)));
    } else {
      const std::size_t from = bits.Get(11);
      window.Copy(from, static_cast<int>(bits.Get(4)) + 2);
    }
    // Tested after each item, before Full is looked at again, so a last item read past the end is
    // refused too.
    if (bits.Overrun()) return Cut();
  }
  return {};
}

Decoded DecodeLz5(Bytes in, std::uint64_t length, std::string& out) {
  // The prefill: 13 of each byte value in turn, the values rising, then
  // falling, 128 zeros, 110 spaces and 18 zeros; writing starts 18 bytes
  // before the end.
  Window<4096> window(out, length, 4096 - 18);
  auto& ring = window.Ring();
  std::size_t at = 0;
  for (int value = 0; value < 256; ++value) {
    for (int i = 0; i < 13; ++i) ring[at++] = static_cast<char>(value);
  }
  for (int value = 0; value < 256; ++value) ring[at++] = static_cast<char>(value);
  for (int value = 255; value >= 0; --value) ring[at++] = static_cast<char>(value);
  // Here at is 13 * 256 + 256 + 256 = 3840 and stays so; the fills end at 3968, 4078 and 4096.
  std::fill_n(ring.begin() + static_cast<long>(at), 128, '\0');
  std::fill_n(ring.begin() + static_cast<long>(at) + 128, 110, ' ');
  std::fill_n(ring.begin() + static_cast<long>(at) + 238, 18, '\0');

  std::size_t next = 0;
  while (!window.Full()) {
    if (next >= in.size()) return Cut();
    unsigned flags = in[next++];
    // Flags are used from the lowest bit up; those left over once the window is full ask for no
    // input.
    for (int command = 0; command < 8 && !window.Full(); ++command, flags >>= 1) {
      if (flags & 1) {
        if (next >= in.size()) return Cut();
        window.Put(static_cast<char>(in[next++]));
      } else {
        if (in.size() - next < 2) return Cut();
        const unsigned b0 = in[next], b1 = in[next + 1];
        next += 2;
        // The high four bits of b1 are bits 8 to 11 of the position: 0x34 0x52 copies 5 bytes from
        // 0x534.
        window.Copy(b0 | (b1 & 0xF0) << 4, static_cast<int>(b1 & 0x0F) + 3);
      }
    }
  }
  return {};
}

}  // namespace quendral::archives::larc
