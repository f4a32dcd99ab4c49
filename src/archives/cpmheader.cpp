#include "archives/cpmheader.h"

#include <algorithm>

#include "archives/checksum.h"
#include "archives/littleendian.h"

namespace quendral::archives {
namespace {

constexpr std::size_t kNameAt = 2;
constexpr std::uint8_t kDateStamp = 0x01;
constexpr std::size_t kExtension = 3;
constexpr std::size_t kInfo = 4;  // the revisions, the error detection and the spare
enum : std::uint8_t { kSum = 0, kCrc = 1 };

bool EndsTheName(char c) { return c == '[' || c < ' '; }

std::string NameProper(Bytes field) {
  std::string name;
  std::size_t extension = 0;
  bool in_extension = false;
  for (std::uint8_t byte : field) {
    const char c = static_cast<char>(byte & 0x7F);
    if (byte == kDateStamp || EndsTheName(c) || (in_extension && extension == kExtension)) break;
    if (in_extension) ++extension;
    in_extension = in_extension || c == '.';
    name += c;
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

Decoded ReadCpmHeader(Bytes file, CpmHeader& header) {
  header = {};
  const auto field = file.subspan(std::min(kNameAt, file.size()));
  const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
  if (nul == field.end()) return Damaged("cut short in the stored name");
  header.name = NameProper(field.first(static_cast<std::size_t>(nul - field.begin())));
  const std::size_t info = kNameAt + static_cast<std::size_t>(nul - field.begin()) + 1;
  if (file.size() - info < kInfo) return Damaged("cut short in the header");
  header.revision = file[info + 1];
  header.detection = file[info + 2];
  header.data = info + kInfo;
  return {};
}

Decoded CheckCpmValue(Bytes file, std::size_t at, const CpmHeader& header,
                      const std::string& decoded) {
  if (at > file.size() || file.size() - at < 2) return Damaged("cut short before the check value");
  const std::uint16_t stored = Le16(file, at);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size());
  if (header.detection == kSum && Sum16(bytes) != stored) return Damaged("checksum differs");
  if (header.detection == kCrc && Crc16Xmodem(bytes) != stored) return Damaged("CRC-16 differs");
  return {};
}

}  // namespace quendral::archives
