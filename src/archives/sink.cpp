#include "archives/sink.h"

namespace quendral::archives {

bool BoundedSink::Write(const std::uint8_t* bytes, std::size_t n) {
  const bool fits = n <= room_;
  const std::size_t taken = fits ? n : static_cast<std::size_t>(room_);
  out_.append(reinterpret_cast<const char*>(bytes), taken);
  room_ -= taken;
  return fits;
}

}  // namespace quendral::archives
