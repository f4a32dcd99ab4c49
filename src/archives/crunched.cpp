#include "archives/crunched.h"

#include <new>

#include "archives/cpmheader.h"
#include "archives/lzwcrunch.h"
#include "archives/rle90.h"
#include "archives/sink.h"

namespace quendral::archives::crunched {
namespace {

constexpr std::uint8_t kMagic[2] = {0x76, 0xFE};
constexpr unsigned kVersion2 = 2;  // the significant revision's upper digit

std::string Hex(unsigned byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

Decoded UnpackInto(Bytes file, std::string& stored_name, std::string& out) {
  if (!Recognised(file)) return Damaged("not a crunched file");
  try {
    CpmHeader header;
    if (Decoded d = ReadCpmHeader(file, header); !d.ok()) return d;
    stored_name = header.name;
    if (header.revision >> 4 != kVersion2) {
      return {DecodeError::kUnsupported, "crunch revision " + Hex(header.revision)};
    }
    BoundedSink bounded(out, kNoHeaderBound);
    Rle90Sink expand(bounded);
    std::size_t used = 0;
    if (Decoded d = ExpandCrunchLzw(file.subspan(header.data), expand, used); !d.ok()) return d;
    return CheckCpmValue(file, header.data + used, header, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace

bool Recognised(Bytes file) {
  return file.size() >= 2 && file[0] == kMagic[0] && file[1] == kMagic[1];
}

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  out.clear();
  stored_name.clear();
  Decoded d = UnpackInto(file, stored_name, out);
  if (!d.ok()) out.clear();  // what was decoded before the fault is not the file
  return d;
}

}  // namespace quendral::archives::crunched
