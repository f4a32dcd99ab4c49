/*
 * Unpacks a CP/M crunched file in a fixed order: signature, header, data, check value. The caller
 * supplies the signature's second byte and the data decoder; the decoder's count of used bytes
 * tells where the check value lies.
 */
#include "archives/cpmheader.h"

#include "archives/checksum.h"
#include "archives/cpmname.h"
#include "archives/littleendian.h"

namespace quendral::archives {
namespace {

constexpr std::uint8_t kFirst = 0x76;
constexpr std::size_t kNameAt = 2;
constexpr std::size_t kInfo = 4;  // the revisions, the error detection and the spare
enum : std::uint8_t { kSum = 0, kCrc = 1 };

Decoded ReadHeader(Bytes file, CpmHeader& header) {
  header = {};
  std::size_t info = 0;
  if (Decoded d = ReadCpmStoredName(file, kNameAt, header.name, info); !d.ok()) return d;
  // `info` is just past a NUL found in the file, so it is at most the file's size and the
  // subtraction cannot wrap.
  if (file.size() - info < kInfo) return Damaged("cut short in the header");
  header.revision = file[info + 1];
  header.detection = file[info + 2];
  header.data = info + kInfo;
  return {};
}

Decoded CheckValue(Bytes file, std::size_t at, const CpmHeader& header,
                   const std::string& decoded) {
  // `at` is tested first so that the subtraction cannot wrap. The two bytes must be there even
  // when the detection byte asks for neither check.
  if (at > file.size() || file.size() - at < 2) return Damaged("cut short before the check value");
  const std::uint16_t stored = Le16(file, at);
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size());
  if (header.detection == kSum && Sum16(bytes) != stored) return Damaged("checksum differs");
  if (header.detection == kCrc && Crc16Xmodem(bytes) != stored) return Damaged("CRC-16 differs");
  return {};
}

}  // namespace

bool HasCpmSignature(Bytes file, std::uint8_t second) {
  return file.size() >= 2 && file[0] == kFirst && file[1] == second;
}

Decoded UnpackCpm(Bytes file, std::uint8_t second, CpmDecoder decode, std::string& stored_name,
                  std::string& out) {
  stored_name.clear();
  return DecodeInto(out, [&] {
    if (!HasCpmSignature(file, second)) return Damaged("not a CP/M crunched file");
    CpmHeader header;
    Decoded d = ReadHeader(file, header);
    // Handed over before the result is tested, so the name outlives a failure in the data, while
    // DecodeInto empties `out`.
    stored_name = header.name;
    std::size_t used = 0;
    if (d.ok()) d = decode(file.subspan(header.data), header, out, used);
    if (d.ok()) d = CheckValue(file, header.data + used, header, out);
    return d;
  });
}

}  // namespace quendral::archives
