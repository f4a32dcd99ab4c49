// Little-endian fields of the period's headers. The caller has checked that
// the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archives/decoded.h"

namespace quendral::archives {

inline std::uint16_t Le16(Bytes data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

inline std::uint32_t Le32(Bytes data, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(data, at)) |
         (static_cast<std::uint32_t>(Le16(data, at + 2)) << 16);
}

}  // namespace quendral::archives
