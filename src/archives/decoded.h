// The contract every decoder of src/archives/ keeps. A decoder turns the
// bytes of one member (or of one stand-alone compressed file) into its
// plain bytes, in memory, and checks the check value its format carries
// before it says the member is sound. Its output is bounded: it stops with
// kTooLarge as soon as the output would pass the length the header gives,
// or kNoHeaderBound where no header gives one. Running out of memory is
// kOutOfMemory: a method decoder lets std::bad_alloc pass, and the
// container or stand-alone format that called it, which never throws,
// turns it into the result through DecodeInto.
//
// The decoders know nothing of one another nor of the rest of the
// program; the list sources choose which one to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>

namespace quendral::archives {

using Bytes = std::span<const std::uint8_t>;

// The most a member may decode to when its header gives no length.
inline constexpr std::uint64_t kNoHeaderBound = std::uint64_t{1} << 30;

enum class DecodeError : std::uint8_t {
  kNone,
  kDamaged,      // cut short, inconsistent, or its check value differs
  kTooLarge,     // the output would pass its bound
  kUnsupported,  // a method this folder has no decoder for
  kOutOfMemory,
};

struct Decoded {
  Decoded() = default;
  Decoded(DecodeError failed, std::string why) : error(failed), reason(std::move(why)) {}

  DecodeError error = DecodeError::kNone;
  std::string reason;  // what failed, in words: "CRC-16 differs", ...
  // A fault read past, with kNone: the user hears of it, the read goes on.
  std::string warning;

  bool ok() const { return error == DecodeError::kNone; }
};

// The usual results, so that every decoder words them alike.
Decoded Damaged(std::string reason);
Decoded TooLarge(std::uint64_t bound);
Decoded OutOfMemory();
// A header that gives a length past kNoHeaderBound: refused before a byte
// is decoded, so that a hostile length costs no memory.
Decoded ClaimsTooMuch(std::uint64_t size);

// Runs `decode`, which fills `out`, after emptying `out`. Running out of
// memory inside it is kOutOfMemory; on any failure `out` is left empty and
// its memory given back, since what came before the fault is not the
// member.
template <typename Decode>
Decoded DecodeInto(std::string& out, Decode decode) {
  out.clear();
  Decoded decoded;
  try {
    decoded = decode();
  } catch (const std::bad_alloc&) {
    decoded = OutOfMemory();
  }
  if (!decoded.ok()) std::string().swap(out);
  return decoded;
}

}  // namespace quendral::archives
