/*
 * Lists and unpacks the members of an LZH archive, a chain of headers each followed by its data.
 * List walks the chain from offset 0: ReadHeader picks a reader by the header's level, and the
 * data's start plus its packed size gives the next header. Extract goes back to the header at the
 * offset List recorded, reads it afresh, and passes the data to the decoder its method names,
 * checking the result against the CRC-16 where there is one.
 */
#include "archives/lzh.h"

#include <algorithm>
#include <new>

#include "archives/checksum.h"
#include "archives/dostime.h"
#include "archives/larc.h"
#include "archives/lh1.h"
#include "archives/littleendian.h"

namespace quendral::archives::lzh {
namespace {

// Levels 0 and 1: size(1) checksum(1) method(5) packed(4) original(4)
// time(2) date(2) attribute(1) level(1) name length(1) name, then (when the
// size leaves room) the data's CRC-16(2); level 1 adds an OS byte and ends
// with the size of its first extended header(2), and its "packed" field
// counts the extended headers too. Level 2: total size(2) method(5)
// packed(4) original(4) Unix time(4) reserved(1) level(1) CRC-16(2) OS(1)
// first extended size(2), extended headers. An extended header: type(1)
// content, the size of the next one(2).
constexpr std::size_t kMethodAt = 2;
// The level byte sits at the same offset in all the levels read here, so it can be read before the
// layout is known.
constexpr std::size_t kLevelAt = 20;
constexpr std::size_t kNameAt = 22;
constexpr std::size_t kLevel2Base = 26;
constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kCpmPadding = 0x1A;
constexpr std::size_t kCpmRecord = 128;

enum : std::uint8_t { kHeaderCrc = 0x00, kFileName = 0x01, kDirectoryName = 0x02 };

// Once ReadHeader succeeds, data + member.packed lies within the archive and is where the next
// header would start. The crc field means something only when has_crc is set.
struct Header {
  Member member;
  std::size_t data = 0;  // where the member's data starts
  bool has_crc = false;
  std::uint16_t crc = 0;
};

// Leaves the third and fourth characters open, so unknown methods still pass as headers. Needs
// five bytes at hand.
bool IsMethod(Bytes at) { return at[0] == '-' && at[1] == 'l' && at[4] == '-'; }

// What ReadExtended finds; the directory name's 0xFF separators become '/'.
struct Extended {
  std::string name, directory;
  std::size_t total = 0;          // bytes of all extended headers
  // An offset in the whole archive, not in the header; 0 is free to mean none because a base
  // header always comes first.
  std::size_t header_crc_at = 0;  // 0: none
};

// Follows the chain from `at`, whose first header has `size` bytes; a size of 0 ends it. Each size
// counts the type byte, the content and the next size, so 3 is the least and 5 leaves two bytes of
// content. No header may pass `limit`. Types not handled here are skipped but still counted in the
// total.
Decoded ReadExtended(Bytes archive, std::size_t at, std::size_t limit, std::size_t size,
                     Extended& ext) {
  while (size != 0) {
    // The position is compared with the limit first, so that the subtraction cannot wrap.
    if (size < 3 || at > limit || size > limit - at)
      return Damaged("cut short in an extended header");
    const Bytes content = archive.subspan(at + 1, size - 3);
    const std::string text(content.begin(), content.end());
    switch (archive[at]) {
      case kHeaderCrc:
        if (content.size() >= 2) ext.header_crc_at = at + 1;
        break;
      case kFileName:
        ext.name = text;
        break;
      case kDirectoryName:
        ext.directory = text;
        std::replace(ext.directory.begin(), ext.directory.end(), '\xFF', '/');
        // The closing slash lets callers put the file name straight after the directory.
        if (!ext.directory.empty() && ext.directory.back() != '/') ext.directory += '/';
        break;
      default:
        break;
    }
    ext.total += size;
    at += size;
    // The position has already moved on, so these are the last two bytes of the header just read.
    size = Le16(archive, at - 2);
  }
  return {};
}

// Some CP/M writers stored years from 1900 in the date's year field; such a
// year reads as 2060 or later, past any archive of the period.
void SetLzhDosStamp(Member& member, std::uint16_t date, std::uint16_t time) {
  SetDosStamp(member, date, time);
  // A year field of 85, meant as 1985, comes out as 1980 + 85 = 2065 and is set back to 1985.
  if (member.year >= 2060) member.year -= 80;
}

std::string CutAtNul(std::string name) {
  // Without a NUL, find gives npos and the name keeps its full size.
  name.resize(std::min(name.size(), name.find('\0')));
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

Decoded ReadLevel01(Bytes archive, std::size_t at, Header& h) {
  // The size byte counts neither itself nor the checksum after it; the sum below leaves out the
  // same two bytes.
  const std::size_t total = std::size_t{archive[at]} + 2;
  if (total < kNameAt || total > archive.size() - at) return Damaged("cut short in a header");
  const Bytes header = archive.subspan(at, total);
  unsigned sum = 0;
  for (std::size_t i = 2; i < total; ++i) sum += header[i];
  if ((sum & 0xFF) != header[1]) return Damaged("a header's checksum differs");
  const std::size_t name_length = header[21];
  if (kNameAt + name_length > total) return Damaged("a header's name runs past its end");
  h.member.name = CutAtNul(
      {header.begin() + kNameAt, header.begin() + static_cast<long>(kNameAt + name_length)});
  h.member.packed = Le32(header, 7);
  h.member.size = Le32(header, 11);
  SetLzhDosStamp(h.member, Le16(header, 17), Le16(header, 15));
  const std::size_t crc_at = kNameAt + name_length;
  h.data = at + total;
  if (header[kLevelAt] == 0) {
    // Some CP/M tools end the header after the name: no CRC at all.
    h.has_crc = total >= crc_at + 2;
    if (h.has_crc) h.crc = Le16(header, crc_at);
    return {};
  }
  // The five bytes are the CRC, the OS byte and the size of the first extended header.
  if (total < crc_at + 5) return Damaged("a level-1 header is too short");
  h.has_crc = true;
  h.crc = Le16(header, crc_at);
  Extended ext;
  if (Decoded d = ReadExtended(archive, h.data, archive.size(), Le16(header, total - 2), ext);
      !d.ok())
    return d;
  if (ext.total > h.member.packed) return Damaged("extended headers run past the member's data");
  // Takes the extended headers out of the packed size and moves the data's start by as much, so
  // the member's end stays put: 1000 packed bytes with 30 of headers leave 970 of data.
  h.member.packed -= ext.total;
  h.data += ext.total;
  if (!ext.name.empty()) h.member.name = ext.name;
  h.member.name = ext.directory + CutAtNul(h.member.name);
  return {};
}

Decoded ReadLevel2(Bytes archive, std::size_t at, Header& h) {
  if (archive.size() - at < kLevel2Base) return Damaged("cut short in a header");
  const std::size_t total = Le16(archive, at);
  if (total < kLevel2Base || total > archive.size() - at) return Damaged("cut short in a header");
  const Bytes header = archive.subspan(at, total);
  h.member.packed = Le32(header, 7);
  h.member.size = Le32(header, 11);
  SetUnixTime(h.member, Le32(header, 15));
  h.has_crc = true;
  h.crc = Le16(header, 21);
  Extended ext;
  // Unlike level 1, the total size here covers the extended headers, so they must end within it.
  if (Decoded d = ReadExtended(archive, at + kLevel2Base, at + total, Le16(header, 24), ext);
      !d.ok())
    return d;
  if (ext.header_crc_at != 0) {
    // The header's CRC is taken over the whole header with its own two bytes read as zeros, hence
    // the three steps.
    const std::size_t crc_at = ext.header_crc_at - at;
    const std::uint8_t zeros[2] = {0, 0};
    std::uint16_t crc = Crc16Arc(header.first(crc_at));
    crc = Crc16Arc(zeros, crc);
    crc = Crc16Arc(header.subspan(crc_at + 2), crc);
    if (crc != Le16(header, crc_at)) return Damaged("a header's CRC-16 differs");
  }
  h.member.name = ext.directory + CutAtNul(ext.name);
  // Goes by the stated total, not by where the extended headers stopped, so bytes between the two
  // are passed over.
  h.data = at + total;
  return {};
}

// Reads the header at `at`, which must not be past the archive's end or the subtraction below
// wraps; List and ExtractInto both check this first.
Decoded ReadHeader(Bytes archive, std::size_t at, Header& h) {
  h = {};
  if (archive.size() - at <= kLevelAt) return Damaged("cut short in a header");
  if (!IsMethod(archive.subspan(at + kMethodAt, 5))) return Damaged("a header without a method");
  const std::uint8_t level = archive[at + kLevelAt];
  Decoded d = level <= 1   ? ReadLevel01(archive, at, h)
              : level == 2 ? ReadLevel2(archive, at, h)
                           : Damaged("a header of level " + std::to_string(level));
  if (!d.ok()) return d;
  if (h.member.packed > archive.size() - h.data) return Damaged("cut short in " + h.member.name);
  h.member.method.assign(archive.begin() + static_cast<long>(at + kMethodAt),
                         archive.begin() + static_cast<long>(at + kMethodAt + 5));
  h.member.offset = at;
  const std::string& m = h.member.method;
  // These are the methods Unpack handles, and the two must change together. Other members are
  // still listed, but extracting them gives kUnsupported.
  h.member.readable = m == "-lh0-" || m == "-lh1-" || m == "-lz4-" || m == "-lz5-" || m == "-lzs-";
  return {};
}

bool AtEnd(Bytes archive, std::size_t at) {
  if (at >= archive.size() || archive[at] == kEnd) return true;
  // The byte 0x1A may also be the size of a real header, so it counts as padding only when less
  // than one 128-byte record is left.
  return archive[at] == kCpmPadding && archive.size() - at < kCpmRecord;
}

// The stored methods replace `out` while the decoders append to it, so it must be empty on entry
// for the caller's CRC check to hold.
Decoded Unpack(const Header& h, Bytes data, std::string& out) {
  const std::string& m = h.member.method;
  const std::uint64_t length = h.member.size;
  if (m == "-lh0-" || m == "-lz4-") {
    if (data.size() != length)
      return Damaged("stored data of " + std::to_string(data.size()) + " bytes for " +
                     std::to_string(length));
    out.assign(data.begin(), data.end());
    return {};
  }
  if (m == "-lh1-") {
    // Decode asks for this count, but here the header's length ends the stream and the count is
    // not needed.
    std::size_t used = 0;
    return lh1::Decode(data, lh1::Variant::kLzh, length, out, used);
  }
  if (m == "-lzs-") return larc::DecodeLzs(data, length, out);
  if (m == "-lz5-") return larc::DecodeLz5(data, length, out);
  return {DecodeError::kUnsupported, "LZH method " + m};
}

}  // namespace

bool Recognised(Bytes archive) {
  // A file cut before its level byte is still taken for an archive, so
  // that it is refused as one rather than read as text.
  constexpr std::size_t kMethodEnd = kMethodAt + 5;
  if (archive.size() < kMethodEnd || !IsMethod(archive.subspan(kMethodAt, 5))) return false;
  return archive.size() <= kLevelAt || archive[kLevelAt] <= 2;
}

Decoded List(Bytes archive, std::vector<Member>& members) {
  members.clear();
  if (!Recognised(archive)) return Damaged("not an LZH archive");
  try {
    std::size_t at = 0;
    while (!AtEnd(archive, at)) {
      Header h;
      // Members read before a damaged header stay in the list, whereas running out of memory
      // empties it.
      if (Decoded d = ReadHeader(archive, at, h); !d.ok()) return d;
      // Moved before the skip below, which would otherwise read the same header for ever. Every
      // header accepted has at least 22 bytes, so the walk always advances.
      at = h.data + h.member.packed;
      if (h.member.method == "-lhd-") continue;
      members.push_back(std::move(h.member));
    }
  } catch (const std::bad_alloc&) {
    members.clear();
    return OutOfMemory();
  }
  return {};
}

namespace {

Decoded ExtractInto(Bytes archive, const Member& member, std::string& out) {
  if (member.offset >= archive.size()) return Damaged(member.name + " is not in the archive");
  Header h;
  if (Decoded d = ReadHeader(archive, member.offset, h); !d.ok()) return d;
  // Refuses an excessive size claim before any decoding starts.
  if (h.member.size > kNoHeaderBound) return ClaimsTooMuch(h.member.size);
  if (Decoded d = Unpack(h, archive.subspan(h.data, h.member.packed), out); !d.ok()) return d;
  if (h.has_crc &&
      Crc16Arc({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()}) != h.crc) {
    return Damaged("CRC-16 differs");
  }
  return {};
}

}  // namespace

Decoded Extract(Bytes archive, const Member& member, std::string& out) {
  return DecodeInto(out, [&] { return ExtractInto(archive, member, out); });
}

}  // namespace quendral::archives::lzh
