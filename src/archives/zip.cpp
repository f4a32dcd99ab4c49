/*
 * Lists a ZIP archive from its central directory and extracts single members from it. List finds
 * the end record, rules out layouts it can't describe, then turns each directory entry that is no
 * folder into a Member. Extract takes such a Member and uses the local header only to find where
 * the data starts; sizes, flags and CRC come from the directory. Decoders append to `out`, so
 * length and CRC are measured from where it stood before, and a failed Extract may leave partial
 * output there.
 */
#include "archives/zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "archives/dostime.h"
#include "archives/explode.h"
#include "archives/inflate.h"
#include "archives/littleendian.h"
#include "archives/unreduce.h"
#include "archives/unshrink.h"

namespace quendral::archives::zip {

namespace {

// Signatures, little-endian as stored.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalLength = 30;
constexpr std::size_t kCentralLength = 46;
constexpr std::size_t kEndLength = 22;

constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kLargeWindow = 0x0002;  // implode: 8 KiB
constexpr std::uint16_t kThreeTrees = 0x0004;   // implode: a literal tree
constexpr std::uint8_t kUnixHost = 3;           // "version made by", high byte
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;

enum Method : std::uint16_t {
  kStored = 0,
  kShrunk = 1,
  kReducedLast = 5,
  kImploded = 6,
  kDeflated = 8
};

const char* MethodName(std::uint16_t code) {
  switch (code) {
    case 0:
      return "stored";
    case 1:
      return "shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduced";
    case 6:
      return "imploded";
    case 7:
      return "tokenized";
    case 8:
      return "deflated";
    case 9:
      return "deflate64";
    case 10:
      return "old IBM TERSE";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "Zstandard";
    case 95:
      return "xz";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES-encrypted";
    default:
      return "unknown";
  }
}

// Codes 0 to 6 and 8. Decode takes whatever it has no branch for as imploded, so a code let in
// here needs its branch there.
bool Decodable(std::uint16_t code) { return code <= kImploded || code == kDeflated; }

// Where the end record starts: the last signature whose record fits. Files
// from CP/M are padded after it to a whole sector, so it need not be last.
std::optional<std::size_t> FindEnd(Bytes archive) {
  if (archive.size() < kEndLength) return std::nullopt;
  // The decrement comes before the body, so the first place tried is the last where a record fits:
  // 0 for an archive of 22 bytes.
  for (std::size_t at = archive.size() - kEndLength + 1; at-- > 0;) {
    if (archive[at] != 0x50 || Le32(archive, at) != kEndSignature) continue;
    // Offset 20 holds the length of the comment after the record. In an archive of 100 bytes a
    // signature at 70 counts only if that length is at most 8; otherwise the search goes on
    // towards the start.
    if (at + kEndLength + Le16(archive, at + 20) <= archive.size()) return at;
  }
  return std::nullopt;
}

// One central directory entry at `at`; its length, or 0 when it is cut
// or not one.
std::size_t ReadEntry(Bytes archive, std::size_t at, std::size_t directory_end, Member& member) {
  if (at + kCentralLength > directory_end || Le32(archive, at) != kCentralSignature) return 0;
  const std::size_t name_length = Le16(archive, at + 28);
  const std::size_t length =
      kCentralLength + name_length + Le16(archive, at + 30) + Le16(archive, at + 32);
  // Must come before the name is copied, as the name's length is the entry's own claim. A good
  // entry is at least 46 long, which leaves 0 free to mean failure.
  if (at + length > directory_end) return 0;
  member.name.assign(reinterpret_cast<const char*>(archive.data() + at + kCentralLength),
                     name_length);
  member.flags = Le16(archive, at + 8);
  member.code = Le16(archive, at + 10);
  SetDosStamp(member, Le16(archive, at + 14), Le16(archive, at + 12));
  member.check = Le32(archive, at + 16);
  member.packed = Le32(archive, at + 20);
  member.size = Le32(archive, at + 24);
  member.offset = Le32(archive, at + 42);
  member.method = MethodName(member.code);
  member.readable = Decodable(member.code) && !(member.flags & kEncrypted);
  // The high half of the external attributes is a Unix mode only when the host byte says Unix. A
  // link's mode 0120777 masks to 0120000.
  member.link =
      archive[at + 5] == kUnixHost && ((Le32(archive, at + 38) >> 16) & kUnixTypeMask) == kUnixLink;
  return length;
}

std::string Unsupported(const Member& member) {
  if (member.flags & kEncrypted) return "ZIP encryption";
  return "ZIP method " + std::to_string(member.code) + " (" + member.method + ")";
}

std::uint32_t Crc32(const std::string& out, std::size_t start) {
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = start; at < out.size();) {
    // zlib takes the length as a uInt, which may be narrower than size_t, so the text goes in
    // pieces of at most 1 GiB.
    const std::size_t take = std::min<std::size_t>(out.size() - at, std::size_t{1} << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(take));
    at += take;
  }
  return static_cast<std::uint32_t>(crc);
}

Decoded Decode(Bytes data, const Member& member, std::string& out) {
  const std::uint16_t code = member.code;
  if (code == kStored) {
    if (data.size() != member.size) return Damaged("stored length differs from its size");
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return {};
  }
  if (code == kShrunk) return Unshrink(data, member.size, out);
  // Stored and shrunk have returned above, so codes 2 to 5 arrive here and become factors 1 to 4.
  if (code <= kReducedLast) return Unreduce(data, code - 1, member.size, out);
  if (code == kDeflated) return Inflate(data, member.size, out);
  ImplodeMode mode;
  mode.large_window = member.flags & kLargeWindow;
  mode.literal_tree = member.flags & kThreeTrees;
  mode.minimum_match = mode.literal_tree ? 3 : 2;
  const std::size_t start = out.size();
  Decoded result = Explode(data, mode, member.size, out);
  // The first PKZIP versions took the shortest copy from the window size;
  // a member of the two mixed modes that fails is tried that way too.
  if (mode.large_window != mode.literal_tree &&
      (!result.ok() || Crc32(out, start) != member.check)) {
    // Explode appends, so the first try's bytes must go, while those the caller had before `start`
    // stay.
    out.resize(start);
    mode.minimum_match = mode.large_window ? 3 : 2;
    result = Explode(data, mode, member.size, out);
  }
  return result;
}

}  // namespace

bool Recognised(Bytes archive) {
  // An archive without members is an end record alone, so that signature may also come first.
  return archive.size() >= 4 &&
         (Le32(archive, 0) == kLocalSignature || Le32(archive, 0) == kEndSignature);
}

Decoded List(Bytes archive, std::vector<Member>& members) {
  try {
    members.clear();
    const std::optional<std::size_t> end = FindEnd(archive);
    if (!end) return Damaged("cut short: no end of the directory");
    const std::uint32_t entries = Le16(archive, *end + 10);
    const std::uint32_t directory_size = Le32(archive, *end + 12);
    const std::uint32_t directory_start = Le32(archive, *end + 16);
    // Both disk numbers must be 0, and the entries on this disk must equal the total.
    if (Le16(archive, *end + 4) != 0 || Le16(archive, *end + 6) != 0 ||
        entries != Le16(archive, *end + 8))
      return {DecodeError::kUnsupported, "split over several disks"};
    // These all-ones values mean the real ones are in a ZIP64 record. Tested before the range
    // check, which would call such an archive damaged instead of unsupported.
    if (entries == 0xFFFF || directory_start == 0xFFFFFFFF || directory_size == 0xFFFFFFFF)
      return {DecodeError::kUnsupported, "ZIP64"};
    // Added in 64 bits, since two 32-bit fields could wrap round to a small sum. The directory
    // must end no later than the end record starts.
    if (std::uint64_t{directory_start} + directory_size > *end)
      return Damaged("cut short in the directory");
    std::size_t at = directory_start;
    const std::size_t directory_end = directory_start + std::size_t{directory_size};
    for (std::uint32_t i = 0; i < entries; ++i) {
      Member member;
      const std::size_t length = ReadEntry(archive, at, directory_end, member);
      if (length == 0) return Damaged("cut short in the directory");
      // Moves on before the folder test, because folders count among `entries` too. When a later
      // entry fails, `members` keeps those already read.
      at += length;
      // Folders are names, not members.
      if (!member.name.empty() && member.name.back() == '/') continue;
      members.push_back(std::move(member));
    }
    return {};
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

Decoded Extract(Bytes archive, const Member& member, std::string& out) {
  if (!member.readable) return {DecodeError::kUnsupported, Unsupported(member)};
  if (member.size > kNoHeaderBound)
    return {DecodeError::kTooLarge, "claims " + std::to_string(member.size) +
                                        " bytes, more than the 1 GiB a member may decode to"};
  const std::uint64_t at = member.offset;
  if (at + kLocalLength > archive.size() || Le32(archive, at) != kLocalSignature)
    return Damaged("its local header is missing");
  // The name and extra field lengths are read again here, since the local header's may differ from
  // the directory's.
  const std::uint64_t data_start =
      at + kLocalLength + Le16(archive, at + 26) + Le16(archive, at + 28);
  if (data_start + member.packed > archive.size()) return Damaged("cut short");
  const Bytes data = archive.subspan(data_start, member.packed);
  const std::size_t start = out.size();
  try {
    // The claimed size alone does not set the reservation: 100 packed bytes reserve at most 4896,
    // whatever the member claims. Longer output makes the string grow as it is decoded.
    out.reserve(start + std::min<std::uint64_t>(member.size, member.packed * 8 + 4096));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  if (Decoded result = Decode(data, member, out); !result.ok()) return result;
  if (out.size() - start != member.size) return Damaged("shorter than its size");
  if (Crc32(out, start) != member.check) return Damaged("CRC-32 differs");
  return {};
}

}  // namespace quendral::archives::zip
