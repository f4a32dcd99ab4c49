#include "archives/crlzh.h"

#include <new>

#include "archives/cpmheader.h"
#include "archives/lh1.h"

namespace quendral::archives::crlzh {
namespace {

constexpr std::uint8_t kMagic[2] = {0x76, 0xFD};
constexpr unsigned kVersion2 = 0x20;  // significant revisions below are version 1
constexpr unsigned kLater = 0x30;

Decoded UnpackInto(Bytes file, std::string& stored_name, std::string& out) {
  if (!Recognised(file)) return Damaged("not an LZH-crunched file");
  try {
    CpmHeader header;
    if (Decoded d = ReadCpmHeader(file, header); !d.ok()) return d;
    stored_name = header.name;
    if (header.revision >= kLater) {
      return {DecodeError::kUnsupported,
              "LZH-crunch revision " + std::to_string(header.revision >> 4)};
    }
    const auto variant =
        header.revision < kVersion2 ? lh1::Variant::kCrlzhV1 : lh1::Variant::kCrlzhV2;
    std::size_t used = 0;
    if (Decoded d = lh1::Decode(file.subspan(header.data), variant, kNoHeaderBound, out, used);
        !d.ok())
      return d;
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

}  // namespace quendral::archives::crlzh
