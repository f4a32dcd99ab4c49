/*
 * Hands files signed 76 FE to the shared CP/M unpacker, with a decoder that undoes LZW and then
 * run lengths.
 */
#include "archives/crunched.h"

#include "archives/cpmheader.h"
#include "archives/lzwcrunch.h"
#include "archives/rle90.h"
#include "archives/sink.h"

namespace quendral::archives::crunched {
namespace {

constexpr std::uint8_t kSignature = 0xFE;  // after 0x76
constexpr unsigned kVersion2 = 2;          // the significant revision's upper digit

std::string Hex(unsigned byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

Decoded Decode(Bytes data, const CpmHeader& header, std::string& out, std::size_t& used) {
  // Only the upper digit counts: 0x25 passes, 0x1F and 0x30 do not.
  if (header.revision >> 4 != kVersion2) {
    return {DecodeError::kUnsupported, "crunch revision " + Hex(header.revision)};
  }
  // The bound sits after the run-length expander, so it limits the final bytes, not the LZW
  // output. Both sinks must outlive the call that writes through them.
  BoundedSink bounded(out, kNoHeaderBound);
  Rle90Sink expand(bounded);
  return ExpandCrunchLzw(data, expand, used);
}

}  // namespace

bool Recognised(Bytes file) { return HasCpmSignature(file, kSignature); }

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  return UnpackCpm(file, kSignature, Decode, stored_name, out);
}

}  // namespace quendral::archives::crunched
