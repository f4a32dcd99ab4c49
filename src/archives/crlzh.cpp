/*
 * Hands files signed 76 FD to the shared CP/M unpacker, with a decoder that picks the lh1 variant
 * from the header's revision.
 */
#include "archives/crlzh.h"

#include "archives/cpmheader.h"
#include "archives/lh1.h"

namespace quendral::archives::crlzh {
namespace {

constexpr std::uint8_t kSignature = 0xFD;  // after 0x76
constexpr unsigned kVersion2 = 0x20;       // significant revisions below are version 1
constexpr unsigned kLater = 0x30;

Decoded Decode(Bytes data, const CpmHeader& header, std::string& out, std::size_t& used) {
  // Revisions up to 0x1F decode as version 1 and 0x20 to 0x2F as version 2; 0x31 is refused as
  // "revision 3", its upper digit.
  if (header.revision >= kLater) {
    return {DecodeError::kUnsupported,
            "LZH-crunch revision " + std::to_string(header.revision >> 4)};
  }
  const auto variant =
      header.revision < kVersion2 ? lh1::Variant::kCrlzhV1 : lh1::Variant::kCrlzhV2;
  return lh1::Decode(data, variant, kNoHeaderBound, out, used);
}

}  // namespace

bool Recognised(Bytes file) { return HasCpmSignature(file, kSignature); }

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  return UnpackCpm(file, kSignature, Decode, stored_name, out);
}

}  // namespace quendral::archives::crlzh
