#include "archives/crlzh.h"

#include <new>

#include "archives/checksum.h"
#include "archives/cpmname.h"
#include "archives/lh1.h"
#include "archives/littleendian.h"

namespace quendral::archives::crlzh {
namespace {

// 76 FD, the name field, then: reference revision(1), significant
// revision(1), error detection(1: 0 sum, 1 CRC-16/XMODEM, other none),
// spare(1); the stream; the check value(2) at the byte after the end code.
constexpr std::uint8_t kMagic[2] = {0x76, 0xFD};
constexpr std::size_t kInfo = 4;
enum : std::uint8_t { kSum = 0, kCrc = 1 };

}  // namespace

bool Recognised(Bytes file) {
  return file.size() >= 2 && file[0] == kMagic[0] && file[1] == kMagic[1];
}

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  out.clear();
  if (!Recognised(file)) return Damaged("not an LZH-crunched file");
  std::size_t at = 0;
  try {
    if (Decoded d = ReadCpmStoredName(file, 2, stored_name, at); !d.ok()) return d;
    if (file.size() - at < kInfo) return Damaged("cut short in the header");
    const unsigned revision = file[at + 1];
    const unsigned detection = file[at + 2];
    at += kInfo;
    if (revision >= 0x30)
      return {DecodeError::kUnsupported, "LZH-crunch revision " + std::to_string(revision >> 4)};
    const lh1::Variant variant = revision < 0x20 ? lh1::Variant::kCrlzhV1 : lh1::Variant::kCrlzhV2;
    std::size_t used = 0;
    if (Decoded d = lh1::Decode(file.subspan(at), variant, kNoHeaderBound, out, used); !d.ok())
      return d;
    at += used;
    if (file.size() - at < 2) return Damaged("cut short before the check value");
    const std::uint16_t stored = Le16(file, at);
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
    if (detection == kSum && Sum16(bytes) != stored) return Damaged("checksum differs");
    if (detection == kCrc && Crc16Xmodem(bytes) != stored) return Damaged("CRC-16 differs");
  } catch (const std::bad_alloc&) {
    out.clear();
    return OutOfMemory();
  }
  return {};
}

}  // namespace quendral::archives::crlzh
