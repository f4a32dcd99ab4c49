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

namespace {

constexpr unsigned char kBlank = 32, kFullStop = 46, kHyphen = 45;

// The text in front of the first zero byte, which is all the transforms see.
std::string_view UpToZero(std::string_view s) { return s.substr(0, s.find('\0')); }

bool StartsWord(unsigned char byte) {
  return byte == kBlank || byte == kFullStop || byte == kHyphen;
}

void TitleInPlace(char* bytes, size_t count) {
  bool word_start = true;
  for (size_t i = 0; i < count; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 'A' && byte <= 'Z') byte += 32;
    if (word_start && byte >= 'a' && byte <= 'z') byte -= 32;
    word_start = StartsWord(byte);
    bytes[i] = static_cast<char>(byte);
  }
}

// Byte 255 goes in as 0 and a result 0 comes out as 255, so that no zero
// byte can cut the result short.
void XorInPlace(char* bytes, size_t count, std::string_view key) {
  key = UpToZero(key);
  size_t key_pos = 0;
  for (size_t i = 0; i < count; ++i) {
    if (key_pos >= key.size()) key_pos = 0;
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 255) byte = 0;
    const auto key_byte = key.empty() ? 0 : static_cast<unsigned char>(key[key_pos]);
    byte ^= key_byte;
    bytes[i] = static_cast<char>(byte == 0 ? 255 : byte);
    ++key_pos;
  }
}

}  // namespace

std::string TITLESTR(std::string& text) {
  const size_t count = UpToZero(text).size();
  TitleInPlace(text.data(), count);
  return text.substr(0, count);
}

std::string TITLESTR(std::string_view text) {
  std::string result(UpToZero(text));
  TitleInPlace(result.data(), result.size());
  return result;
}

std::string XORSTR(std::string& text, std::string_view key) {
  const size_t count = UpToZero(text).size();
  XorInPlace(text.data(), count, key);
  return text.substr(0, count);
}

std::string XORSTR(std::string_view text, std::string_view key) {
  std::string result(UpToZero(text));
  XorInPlace(result.data(), result.size(), key);
  return result;
}

}  // namespace quendral
