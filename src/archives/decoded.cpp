/*
 * Builds the failure results that decoders share, each pairing an error kind with its reason in
 * words.
 */
#include "archives/decoded.h"

#include <utility>

namespace quendral::archives {

Decoded Damaged(std::string reason) { return {DecodeError::kDamaged, std::move(reason)}; }

Decoded TooLarge(std::uint64_t bound) {
  return {DecodeError::kTooLarge, "decodes to more than " + std::to_string(bound) + " bytes"};
}

Decoded OutOfMemory() { return {DecodeError::kOutOfMemory, "out of memory"}; }

Decoded ClaimsTooMuch(std::uint64_t size) {
  // The shift by 30 turns bytes into GiB, so the bound of 2^30 prints as 1.
  return {DecodeError::kTooLarge, "claims " + std::to_string(size) + " bytes, more than the " +
                                      std::to_string(kNoHeaderBound >> 30) + " GiB QUENDRAL reads"};
}

}  // namespace quendral::archives
