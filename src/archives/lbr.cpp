#include "archives/lbr.h"

#include <algorithm>
#include <new>

#include "archives/checksum.h"
#include "archives/dostime.h"
#include "archives/littleendian.h"

namespace quendral::archives::lbr {
namespace {

// A directory entry: status(1) name(8) extension(3) index(2) length(2)
// crc(2) created(2) changed(2) created time(2) changed time(2) pad(1)
// reserved(5). Index and length count 128-byte sectors; dates count days
// from 1977-12-31.
constexpr std::size_t kSector = 128;
constexpr std::size_t kEntry = 32;
constexpr std::uint8_t kActive = 0x00;
constexpr std::uint8_t kDeleted = 0xFE;
constexpr std::uint8_t kUnused = 0xFF;  // this and every entry after it
constexpr std::size_t kCrcAt = 16;
constexpr std::size_t kSignature = 16;  // status, blank name, index 0, length

struct Entry {
  std::size_t start = 0;  // byte offset of the member
  std::size_t sectors = 0;
  std::uint16_t crc = 0;  // 0: not computed
  unsigned pad = 0;
};

Entry ReadEntry(Bytes entry) {
  return {std::size_t{Le16(entry, 12)} * kSector, Le16(entry, 14), Le16(entry, kCrcAt), entry[26]};
}

std::string EntryName(Bytes entry) {
  // CP/M keeps attributes in bit 7 of the name's letters.
  auto field = [&](std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) text += static_cast<char>(entry[i] & 0x7F);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  std::string name = field(1, 8);
  std::string extension = field(9, 3);
  return extension.empty() ? name : name + "." + extension;
}

Decoded CheckedRange(Bytes archive, Bytes entry, const std::string& name, Bytes& data) {
  const Entry e = ReadEntry(entry);
  const std::size_t length = e.sectors * kSector;
  if (e.sectors == 0) {
    data = {};
    return {};
  }
  if (e.pad >= kSector) return Damaged(name + " has a pad count of " + std::to_string(e.pad));
  if (e.start > archive.size() || length > archive.size() - e.start) {
    return Damaged("cut short in " + name);
  }
  data = archive.subspan(e.start, length);
  return {};
}

// Without a CRC to vouch for it, a directory is believed only when its
// entries hold together: known status bytes, and members that lie whole
// in the file, past the directory, none over another. Empty when they do,
// else what does not.
std::string Inconsistency(Bytes archive, Bytes directory) {
  struct Range {
    std::size_t start, end;
    std::size_t at;  // of the entry
  };
  std::vector<Range> ranges;
  for (std::size_t at = kEntry; at + kEntry <= directory.size(); at += kEntry) {
    const Bytes entry = directory.subspan(at, kEntry);
    if (entry[0] == kUnused) break;
    if (entry[0] != kActive && entry[0] != kDeleted) {
      constexpr char kHex[] = "0123456789ABCDEF";
      return std::string("an entry's status is 0x") + kHex[entry[0] >> 4] + kHex[entry[0] & 0xF];
    }
    if (entry[0] != kActive) continue;
    const std::string name = EntryName(entry);
    Bytes data;
    if (Decoded d = CheckedRange(archive, entry, name, data); !d.ok()) return d.reason;
    if (data.empty()) continue;
    const std::size_t start = ReadEntry(entry).start;
    if (start < directory.size()) return name + " begins inside the directory";
    ranges.push_back({start, start + data.size(), at});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].start < ranges[i - 1].end) {
      return EntryName(directory.subspan(ranges[i - 1].at, kEntry)) + " and " +
             EntryName(directory.subspan(ranges[i].at, kEntry)) + " overlap";
    }
  }
  return {};
}

// The directory's sectors, once its own entry has been checked. Very old
// libraries have garbage in the last 16 bytes of that entry, its CRC
// among them, so a CRC that differs refuses only a directory whose
// entries do not hold together; one that does is read, with a warning.
Decoded Directory(Bytes archive, Bytes& directory) {
  if (archive.size() < kEntry) return Damaged("cut short in the directory");
  const Entry own = ReadEntry(archive.first(kEntry));
  const std::size_t length = own.sectors * kSector;
  if (length > archive.size()) return Damaged("cut short in the directory");
  directory = archive.first(length);
  if (own.crc == 0) return {};
  const std::uint8_t zeros[2] = {0, 0};
  std::uint16_t crc = Crc16Xmodem(directory.first(kCrcAt));
  crc = Crc16Xmodem(zeros, crc);
  crc = Crc16Xmodem(directory.subspan(kCrcAt + 2), crc);
  if (crc == own.crc) return {};
  if (const std::string problem = Inconsistency(archive, directory); !problem.empty()) {
    return Damaged("the directory's CRC-16 differs: " + problem);
  }
  Decoded read;
  read.warning = "a directory CRC-16 that differs";
  return read;
}

}  // namespace

bool Recognised(Bytes archive) {
  // The directory entry's first 16 bytes are enough: a library cut
  // shorter than its directory is refused as one, not read as text.
  if (archive.size() < kSignature || archive[0] != kActive) return false;
  for (std::size_t i = 1; i < 12; ++i) {
    if (archive[i] != ' ') return false;
  }
  return Le16(archive, 12) == 0 && Le16(archive, 14) != 0;
}

Decoded List(Bytes archive, std::vector<Member>& members) {
  members.clear();
  if (!Recognised(archive)) return Damaged("not a library directory");
  Bytes directory;
  Decoded read;
  try {
    // Its warning, if any, is what List returns when the entries are read.
    read = Directory(archive, directory);
    if (!read.ok()) return read;
    for (std::size_t at = kEntry; at + kEntry <= directory.size(); at += kEntry) {
      const Bytes entry = directory.subspan(at, kEntry);
      if (entry[0] == kUnused) break;
      if (entry[0] != kActive) continue;  // deleted
      Member member;
      member.name = EntryName(entry);
      Bytes data;
      if (Decoded d = CheckedRange(archive, entry, member.name, data); !d.ok()) return d;
      const Entry e = ReadEntry(entry);
      member.size = data.empty() ? 0 : data.size() - e.pad;
      member.packed = data.size();
      member.offset = at;
      const std::uint16_t changed = Le16(entry, 20);
      SetCpmDay(member, changed != 0 ? changed : Le16(entry, 18));
      const std::uint16_t time = Le16(entry, changed != 0 ? 24 : 22);
      if (member.year != 0) {
        member.hour = time >> 11;
        member.minute = (time >> 5) & 0x3F;
      }
      member.method = "stored";
      members.push_back(std::move(member));
    }
  } catch (const std::bad_alloc&) {
    members.clear();
    return OutOfMemory();
  }
  return read;
}

Decoded Extract(Bytes archive, const Member& member, std::string& out) {
  return DecodeInto(out, [&] {
    if (!Recognised(archive)) return Damaged("not a library directory");
    Bytes directory;
    if (Decoded d = Directory(archive, directory); !d.ok()) return d;
    // The directory holds at least its own sector, so the subtraction
    // cannot wrap, as an offset plus the entry's length could.
    if (member.offset < kEntry || member.offset % kEntry != 0 ||
        member.offset > directory.size() - kEntry) {
      return Damaged(member.name + " is not in the directory");
    }
    const Bytes entry = directory.subspan(member.offset, kEntry);
    Bytes data;
    if (Decoded d = CheckedRange(archive, entry, member.name, data); !d.ok()) return d;
    const Entry e = ReadEntry(entry);
    if (e.crc != 0 && Crc16Xmodem(data) != e.crc) return Damaged("CRC-16 differs");
    out.assign(reinterpret_cast<const char*>(data.data()), data.empty() ? 0 : data.size() - e.pad);
    return Decoded{};
  });
}

}  // namespace quendral::archives::lbr
