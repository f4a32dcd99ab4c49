#include "archives/crunched.h"

#include <new>

#include "archives/checksum.h"
#include "archives/cpmname.h"
#include "archives/littleendian.h"
#include "archives/lzwcrunch.h"
#include "archives/rle90.h"
#include "archives/sink.h"

namespace quendral::archives::crunched {
namespace {

// 76 FE, the name field, then: reference revision(1), significant
// revision(1), error detection(1: 0 sum, 1 CRC-16/XMODEM, other none),
// spare(1); the codes; the check value(2) at the byte after the end code.
constexpr std::uint8_t kMagic[2] = {0x76, 0xFE};
constexpr std::size_t kInfo = 4;
enum : std::uint8_t { kSum = 0, kCrc = 1 };

std::string Hex(unsigned byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

}  // namespace

bool Recognised(Bytes file) {
  return file.size() >= 2 && file[0] == kMagic[0] && file[1] == kMagic[1];
}

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  out.clear();
  if (!Recognised(file)) return Damaged("not a crunched file");
  std::size_t at = 0;
  try {
    if (Decoded d = ReadCpmStoredName(file, 2, stored_name, at); !d.ok()) return d;
    if (file.size() - at < kInfo) return Damaged("cut short in the header");
    const unsigned revision = file[at + 1];
    const unsigned detection = file[at + 2];
    at += kInfo;
    if (revision >> 4 != 2) return {DecodeError::kUnsupported, "crunch revision " + Hex(revision)};
    BoundedSink bounded(out, kNoHeaderBound);
    Rle90Sink expand(bounded);
    std::size_t used = 0;
    if (Decoded d = ExpandCrunchLzw(file.subspan(at), expand, used); !d.ok()) return d;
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

}  // namespace quendral::archives::crunched
