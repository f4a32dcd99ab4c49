/*
 * Walks a chain of headers and data to list an archive's members, and decodes one of them on
 * request. List steps from header to header and records where each member's header starts; Extract
 * returns to that offset and parses the header again, so the sizes, method and CRC it works with
 * come from the archive, not from the Member. Decoded bytes go through a sink bounded by the
 * header's length, and then length and CRC are compared. The public List and Extract turn
 * std::bad_alloc into a result, so the helpers let it pass.
 */
#include "archives/arc.h"

#include <algorithm>
#include <new>

#include "archives/checksum.h"
#include "archives/dostime.h"
#include "archives/littleendian.h"
#include "archives/lzwblock.h"
#include "archives/rle90.h"
#include "archives/sink.h"
#include "archives/unsqueeze.h"

namespace quendral::archives::arc {
namespace {

constexpr std::uint8_t kMarker = 0x1A;
constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kPadding = 0x1A;  // CP/M end-of-file bytes where a method should be

constexpr std::size_t kNameField = 13;
constexpr std::size_t kHeader = 29;
constexpr std::size_t kOldHeader = 25;  // method 1 has no decoded length

constexpr int kOldStored = 1, kStored = 2, kPacked = 3, kSqueezed = 4, kCrunched = 8, kSquashed = 9;
constexpr int kLastMemberMethod = 11;           // PAK's distilled
constexpr int kFirstItem = 20, kLastItem = 39;  // ARC 6 information and control items

constexpr int kCrunchWidth = 12, kSquashWidth = 13;

// What the output string takes at first: the header's length, unless a
// hostile one claims more, in which case the string grows as it fills.
constexpr std::size_t kFirstReserve = std::size_t{16} << 20;

// The methods' names, by number, as the writers' own listings gave them.
constexpr const char* kMethodNames[kLastMemberMethod + 1] = {
    "end",
    "stored (old)",
    "stored",
    "packed",
    "squeezed",
    "crunched (ARC 4.0)",
    "crunched (ARC 4.1)",
    "crunched (ARC 4.6)",
    "crunched",
    "squashed",
    "crushed",
    "distilled",
};

const char* MethodName(int method) {
  return method >= 0 && method <= kLastMemberMethod ? kMethodNames[method] : "unknown";
}

// Has to agree with the cases of Decode: a method accepted here without a case there would be
// listed as readable and then fail as unsupported.
bool Readable(int method) {
  return method == kOldStored || method == kStored || method == kPacked || method == kSqueezed ||
         method == kCrunched || method == kSquashed;
}

// One header as it stands in the archive at `at`.
struct Header {
  int method = 0;
  std::size_t length = kHeader;  // of the header itself
  std::string name;
  std::uint32_t packed = 0;
  std::uint32_t size = 0;
  std::uint16_t date = 0, time = 0, crc = 0;
};

enum class Step { kMember, kEnd };

// Reads the header at `at`, or finds the archive's end there. A reason
// names the member by its number in the chain, or by `known_name` when
// the number is 0.
Decoded ReadHeader(Bytes archive, std::size_t at, int number, const std::string& known_name,
                   Header& header, Step& step) {
  // `at` must not lie past the end, or this subtraction wraps. List and ExtractMember both keep to
  // that.
  const std::size_t left = archive.size() - at;
  // A lone 0x1A as the last byte is not an end: with only one byte left it falls through to the
  // "cut short" result below.
  if (left == 0 || (archive[at] == kMarker && left >= 2 &&
                    (archive[at + 1] == kEnd || archive[at + 1] == kPadding))) {
    step = Step::kEnd;
    return {};
  }
  step = Step::kMember;
  const auto which = [&] { return number > 0 ? "member " + std::to_string(number) : known_name; };
  if (archive[at] != kMarker) return Damaged("no header where " + which() + " should start");
  if (left < 2) return Damaged("cut short in the header of " + which());
  header.method = archive[at + 1];
  header.length = header.method == kOldStored ? kOldHeader : kHeader;
  // Past this check the reads at fixed offsets below stay inside the archive: 25 bytes for method
  // 1, 29 for the others.
  if (left < header.length) return Damaged("cut short in the header of " + which());

  const auto* field = archive.data() + at + 2;
  // A name that fills the field has no NUL; the search then stops at the field's end and all 13
  // bytes are taken.
  const auto* field_end = std::find(field, field + kNameField, 0);
  // Bit 7 is a CP/M attribute, not part of the name.
  header.name.clear();
  for (const auto* c = field; c != field_end; ++c) header.name.push_back(char(*c & 0x7F));
  header.packed = Le32(archive, at + 15);
  header.date = Le16(archive, at + 19);
  header.time = Le16(archive, at + 21);
  header.crc = Le16(archive, at + 23);
  // Method 1 stores its bytes unchanged, so the packed length serves as the decoded one.
  header.size = header.method == kOldStored ? header.packed : Le32(archive, at + 25);
  // Compared by subtraction, which cannot wrap since `left` covers the header. With 100 bytes
  // left, a 29-byte header and 80 bytes claimed, 80 > 71 is refused as "71 of its 80 bytes".
  if (header.packed > left - header.length) {
    return Damaged("cut short in member " + header.name + ": " +
                   std::to_string(left - header.length) + " of its " +
                   std::to_string(header.packed) + " bytes");
  }
  return {};
}

Member ToMember(const Header& header, std::size_t at) {
  Member member;
  member.name = header.name;
  member.size = header.size;
  member.packed = header.packed;
  // The header's offset, not the data's: ExtractMember parses the header again from here.
  member.offset = at;
  SetDosStamp(member, header.date, header.time);
  member.method = MethodName(header.method);
  member.readable = Readable(header.method);
  return member;
}

Decoded Unsupported(int method) {
  return {DecodeError::kUnsupported,
          "ARC method " + std::to_string(method) + " (" + MethodName(method) + ")"};
}

Decoded Decode(int method, Bytes data, Sink& out) {
  switch (method) {
    case kOldStored:
    case kStored:
      return out.Write(data.data(), data.size()) ? Decoded{} : out.Refusal();
    case kPacked: {
      Rle90Sink expand(out);
      // A failed write is reported with the reason `out` gives, the bounded sink beneath the
      // expander.
      return expand.Write(data.data(), data.size()) ? Decoded{} : out.Refusal();
    }
    case kSqueezed: {
      // Most writers end with the end code; one stops at the member's
      // length without it, so the length ends the data as well.
      Rle90Sink expand(out);
      // Filled in by the call but not looked at, as data without an end code is accepted;
      // ExtractMember's length and CRC checks catch a result that came out short.
      bool end_code = false;
      return ExpandSqueeze(data, expand, AtBound::kStop, end_code);
    }
    case kCrunched: {
      if (data.empty()) return Damaged("cut short before the code width");
      // The first byte of crunched data is its code width, which is passed on as the decoder's
      // limit; the codes start at the second byte.
      if (data[0] < kLzwMinWidth || data[0] > kCrunchWidth) {
        return Damaged("crunched with codes of " + std::to_string(data[0]) + " bits");
      }
      Rle90Sink expand(out);
      return ExpandLzwBlock(data.subspan(1), data[0], expand);
    }
    case kSquashed:
      // Squashed data has neither a width byte nor a run-length layer, so the whole span is codes
      // and the output goes straight to `out`.
      return ExpandLzwBlock(data, kSquashWidth, out);
    default:
      return Unsupported(method);
  }
}

Decoded ExtractMember(Bytes archive, const Member& member, std::string& out) {
  // Keeps ReadHeader's precondition, and makes the cast below lossless.
  if (member.offset >= archive.size()) {
    return Damaged("no member at offset " + std::to_string(member.offset));
  }
  const auto at = static_cast<std::size_t>(member.offset);
  Header header;
  Step step;
  if (Decoded read = ReadHeader(archive, at, 0, member.name, header, step); !read.ok()) return read;
  // At an end marker ReadHeader succeeds without filling `header`, so this has to come before any
  // of its fields are used.
  if (step == Step::kEnd) return Damaged("no member at offset " + std::to_string(at));
  if (!Readable(header.method)) return Unsupported(header.method);
  // Refused before the reserve, so that a length over the bound costs no memory.
  if (header.size > kNoHeaderBound) return ClaimsTooMuch(header.size);
  out.reserve(std::min<std::size_t>(header.size, kFirstReserve));
  BoundedSink sink(out, header.size);
  const Bytes data = archive.subspan(at + header.length, header.packed);
  if (Decoded decoded = Decode(header.method, data, sink); !decoded.ok()) return decoded;
  // Output past the header's length has already been refused by the sink; this catches data that
  // ends too early.
  if (out.size() != header.size) {
    return Damaged("decodes to " + std::to_string(out.size()) + " bytes, its header says " +
                   std::to_string(header.size));
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
  if (Crc16Arc({bytes, out.size()}) != header.crc) return Damaged("CRC-16 differs");
  return {};
}

}  // namespace

// Method 0 is not accepted, so an archive with no members is not recognised. 0x1A is 26, within
// the item range, but ReadHeader takes it for the end of the chain, hence the exclusion.
bool Recognised(Bytes archive) {
  if (archive.size() < 2 || archive[0] != kMarker) return false;
  const int method = archive[1];
  return (method >= kOldStored && method <= kLastMemberMethod) ||
         (method >= kFirstItem && method <= kLastItem && method != kPadding);
}

// Members found before a fault stay in `members`, so a caller may have both a failure and a
// partial list.
Decoded List(Bytes archive, std::vector<Member>& members) {
  try {
    Header header;
    std::size_t at = 0;
    // Counts skipped items too, so a number in a reason is the place in the chain, not in
    // `members`.
    for (int number = 1;; ++number) {
      Step step;
      if (Decoded read = ReadHeader(archive, at, number, {}, header, step); !read.ok()) return read;
      if (step == Step::kEnd) return {};
      const bool item = header.method >= kFirstItem && header.method <= kLastItem;
      if (!item) members.push_back(ToMember(header, at));
      // ReadHeader has checked that the data fits, so `at` reaches the archive's end at most, and
      // it grows by at least 25, so the loop ends. A 29-byte header at 0 with 100 bytes of data
      // puts the next one at 129.
      at += header.length + header.packed;
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

Decoded Extract(Bytes archive, const Member& member, std::string& out) {
  return DecodeInto(out, [&] { return ExtractMember(archive, member, out); });
}

}  // namespace quendral::archives::arc
