#include "archives/decoded.h"

#include <utility>

namespace quendral::archives {

Decoded Damaged(std::string reason) { return {DecodeError::kDamaged, std::move(reason)}; }

Decoded TooLarge(std::uint64_t bound) {
  return {DecodeError::kTooLarge, "decodes to more than " + std::to_string(bound) + " bytes"};
}

Decoded OutOfMemory() { return {DecodeError::kOutOfMemory, "out of memory"}; }

}  // namespace quendral::archives
