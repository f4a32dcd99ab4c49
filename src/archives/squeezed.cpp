#include "archives/squeezed.h"

#include "archives/checksum.h"
#include "archives/cpmname.h"
#include "archives/littleendian.h"
#include "archives/rle90.h"
#include "archives/sink.h"
#include "archives/unsqueeze.h"

namespace quendral::archives::squeezed {
namespace {

constexpr std::uint8_t kMagic[] = {0x76, 0xFF};
constexpr std::size_t kNameAt = 4;

Decoded UnpackInto(Bytes file, std::string& stored_name, std::string& out) {
  if (file.size() < kNameAt) return Damaged("cut short in the header");
  const std::uint16_t sum = Le16(file, 2);
  // Squeeze wrote the name alone; read as crunch's field it is the same,
  // and a name a later tool wrote with a comment or a stamp reads right.
  std::size_t stream_at = 0;
  if (Decoded name = ReadCpmStoredName(file, kNameAt, stored_name, stream_at); !name.ok()) {
    return name;
  }

  BoundedSink bounded(out, kNoHeaderBound);
  Rle90Sink expand(bounded);
  bool end_code = false;
  const Bytes stream = file.subspan(stream_at);
  if (Decoded decoded = ExpandSqueeze(stream, expand, AtBound::kRefuse, end_code); !decoded.ok()) {
    return decoded;
  }
  if (!end_code) return Damaged("cut short: the squeezed data has no end code");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
  if (Sum16({bytes, out.size()}) != sum) return Damaged("checksum differs");
  return {};
}

}  // namespace

bool Recognised(Bytes file) {
  return file.size() >= 2 && file[0] == kMagic[0] && file[1] == kMagic[1];
}

Decoded Unpack(Bytes file, std::string& stored_name, std::string& out) {
  stored_name.clear();
  return DecodeInto(out, [&] { return UnpackInto(file, stored_name, out); });
}

}  // namespace quendral::archives::squeezed
