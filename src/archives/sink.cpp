#include "archives/sink.h"

#include <algorithm>

namespace quendral::archives {

// A string left to itself doubles its capacity, so an output just past half
// its bound would be given twice the bound, and the copy into the new
// buffer holds old and new at once. So the capacity doubles while that
// stays within half the limit and then goes straight to the limit: the
// copy then holds at most the limit. The new buffer is a fresh string,
// since reserve on the old one would double it all the same.
void GrowWithin(std::string& out, std::size_t more, std::size_t limit) {
  const std::size_t needed = out.size() + more;
  std::size_t target = std::max(needed, out.capacity() * 2);
  if (target > limit / 2) target = std::max(needed, limit);
  std::string grown;
  grown.reserve(target);
  grown.append(out);
  out.swap(grown);
}

bool BoundedSink::Write(const std::uint8_t* bytes, std::size_t n) {
  const bool fits = n <= room_;
  const std::size_t taken = fits ? n : static_cast<std::size_t>(room_);
  if (out_.capacity() - out_.size() < taken) GrowWithin(out_, taken, out_.size() + room_);
  out_.append(reinterpret_cast<const char*>(bytes), taken);
  room_ -= taken;
  return fits;
}

}  // namespace quendral::archives
