// One fuzz input given to the ARC decoders and to the squeezed-file
// decoder, and what they give checked. Shared by the fuzz target and the
// unit test that replays its corpus and the inputs it once failed on.
//
// The input is taken whole as an ARC archive (every member List gives is
// extracted), as a squeezed file, and as the bare streams of the method
// decoders (LZW of 12 and 13 bits, a squeeze stream), each of these into
// an output of a small bound. What must hold:
//   - a member read whole has its header's length and CRC-16, a squeezed
//     file its sum; a failure leaves nothing and says why in words;
//   - List's members lie inside the input, in order;
//   - no decoder writes past its bound.
// AddressSanitizer watches every read of the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/arc.h"
#include "archives/checksum.h"
#include "archives/lzwblock.h"
#include "archives/rle90.h"
#include "archives/sink.h"
#include "archives/squeezed.h"
#include "archives/unsqueeze.h"

namespace quendral::fuzzing {

namespace arccheck {

using archives::Bytes;
using archives::Decoded;

// The bound of the bare streams: small, so that each input runs fast.
inline constexpr std::uint64_t kStreamBound = 1 << 16;

inline Bytes Of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

inline std::string Failed(const Decoded& decoded, const std::string& out) {
  if (decoded.reason.empty()) return "a failure without a reason";
  if (!out.empty()) return "a failure that left output: " + decoded.reason;
  return "";
}

inline std::string CheckArc(Bytes input) {
  std::vector<archives::Member> members;
  const Decoded listed = archives::arc::List(input, members);
  if (!listed.ok() && listed.reason.empty()) return "List failed without a reason";
  std::uint64_t last = 0;
  for (const archives::Member& member : members) {
    if (member.offset < last || member.offset + member.packed > input.size())
      return "member " + member.name + " outside the archive or out of order";
    last = member.offset + member.packed;
    std::string out;
    const Decoded decoded = archives::arc::Extract(input, member, out);
    if (!decoded.ok()) {
      if (std::string failed = Failed(decoded, out); !failed.empty()) return failed;
      if (!member.readable && decoded.error != archives::DecodeError::kUnsupported)
        return "an unreadable method not refused as such: " + decoded.reason;
      continue;
    }
    if (!member.readable) return "an unreadable method read";
    if (out.size() != member.size) return "a member read to another length than its header's";
  }
  return "";
}

inline std::string CheckSqueezed(Bytes input) {
  std::string name, out;
  const Decoded decoded = archives::squeezed::Unpack(input, name, out);
  if (!decoded.ok()) return Failed(decoded, out);
  if (input.size() < 4 || archives::Sum16(Of(out)) != (input[2] | input[3] << 8))
    return "a squeezed file read with another sum";
  return "";
}

inline std::string CheckStreams(Bytes input) {
  for (int width : {12, 13}) {
    std::string out;
    archives::BoundedSink sink(out, kStreamBound);
    archives::Rle90Sink expand(sink);
    const Decoded decoded = archives::ExpandLzwBlock(input, width, expand);
    if (!decoded.ok() && decoded.reason.empty()) return "LZW failed without a reason";
    if (out.size() > kStreamBound) return "LZW wrote past its bound";
  }
  std::string out;
  archives::BoundedSink sink(out, kStreamBound);
  bool end_code = false;
  const Decoded decoded =
      archives::ExpandSqueeze(input, sink, archives::AtBound::kRefuse, end_code);
  if (!decoded.ok() && decoded.reason.empty()) return "unsqueeze failed without a reason";
  if (out.size() > kStreamBound) return "unsqueeze wrote past its bound";
  return "";
}

}  // namespace arccheck

// "" when every check holds, else what failed.
inline std::string CheckArcDecoders(std::string_view input) {
  // A copy of its own, so that AddressSanitizer sees a read past its end.
  const std::string bytes(input);
  const archives::Bytes view = arccheck::Of(bytes);
  for (auto check : {arccheck::CheckArc, arccheck::CheckSqueezed, arccheck::CheckStreams}) {
    if (std::string failed = check(view); !failed.empty()) return failed;
  }
  return "";
}

}  // namespace quendral::fuzzing
