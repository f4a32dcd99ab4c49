#include "textutil/textutil.h"

#include <cmath>
#include <cstdint>

namespace quendral {

namespace {
// The attribute is taken as a 16-bit integer and compared without sign, so a
// negative value counts as above the limit.
uint8_t ShadowAttribute(double attribute) {
  double wrapped = std::isfinite(attribute) ? std::fmod(std::trunc(attribute), 65536.0) : 0.0;
  auto as16 = static_cast<uint16_t>(static_cast<int32_t>(wrapped));
  if (as16 < 1 || as16 > 75) return 3;
  return static_cast<uint8_t>(as16);
}
}  // namespace

std::string SHADOWSTR(std::string s, double attribute) {
  const auto attr = static_cast<char>(ShadowAttribute(attribute));
  for (size_t i = 1; i < s.size(); i += 2) s[i] = attr;
  return s;
}

}  // namespace quendral
