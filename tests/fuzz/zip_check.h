// One fuzz input given to the ZIP decoders, and what they give checked.
// Shared by the fuzz target and the unit test that replays its corpus and
// the inputs it once failed on.
//
// The input is taken whole as a ZIP archive (every member List gives is
// extracted), as whatever the list sources' readers take it for (every
// member of the reader OpenArchive gives is extracted), and as the bare
// streams of the method decoders (shrink,
// reduce of each factor, implode in each of its four modes, deflate),
// each into an output of a small bound. What must hold:
//   - a member read whole has its directory's length; a failure says why
//     in words, and an unreadable method is refused as such;
//   - no decoder writes past its bound.
// AddressSanitizer watches every read of the input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archives/explode.h"
#include "archives/inflate.h"
#include "archives/unreduce.h"
#include "archives/unshrink.h"
#include "archives/zip.h"
#include "tables/archivereader.h"

namespace quendral::fuzzing {

namespace zipcheck {

using archives::Bytes;
using archives::Decoded;

// The bound of the bare streams: small, so that each input runs fast.
inline constexpr std::uint64_t kStreamBound = 1 << 16;

inline std::string CheckZip(Bytes input) {
  std::vector<archives::Member> members;
  const Decoded listed = archives::zip::List(input, members);
  if (!listed.ok() && listed.reason.empty()) return "List failed without a reason";
  for (const archives::Member& member : members) {
    // A member may claim up to 4 GiB; the fuzzer's memory is smaller.
    if (member.size > kStreamBound) continue;
    std::string out;
    const Decoded decoded = archives::zip::Extract(input, member, out);
    if (!decoded.ok()) {
      if (decoded.reason.empty()) return "a failure without a reason";
      if (!member.readable && decoded.error != archives::DecodeError::kUnsupported)
        return "an unreadable method not refused as such: " + decoded.reason;
      if (out.size() > member.size) return "a failed member wrote past its size";
      continue;
    }
    if (!member.readable) return "an unreadable method read";
    if (out.size() != member.size) return "a member read to another length than its size";
  }
  return "";
}

inline std::string CheckReaders(Bytes input) {
  std::unique_ptr<ArchiveReader> reader;
  const Decoded opened = OpenArchive(input, reader);
  if (!opened.ok()) return opened.reason.empty() ? "OpenArchive failed without a reason" : "";
  if (!reader) return "";
  for (std::size_t i = 0; i < reader->members().size(); ++i) {
    if (reader->members()[i].size > kStreamBound) continue;
    std::string out;
    const Decoded decoded = reader->Extract(i, out);
    if (!decoded.ok() && decoded.reason.empty()) return "a member failed without a reason";
  }
  return "";
}

inline std::string Bounded(const char* what, const Decoded& decoded, const std::string& out) {
  if (!decoded.ok() && decoded.reason.empty())
    return std::string(what) + " failed without a reason";
  if (out.size() > kStreamBound) return std::string(what) + " wrote past its bound";
  return "";
}

inline std::string CheckStreams(Bytes input) {
  std::string out;
  if (auto failed = Bounded("unshrink", archives::Unshrink(input, kStreamBound, out), out);
      !failed.empty())
    return failed;
  for (int factor = 1; factor <= 4; ++factor) {
    out.clear();
    if (auto failed =
            Bounded("unreduce", archives::Unreduce(input, factor, kStreamBound, out), out);
        !failed.empty())
      return failed;
  }
  for (int mode = 0; mode < 4; ++mode) {
    out.clear();
    const archives::ImplodeMode implode{(mode & 1) != 0, (mode & 2) != 0, (mode & 2) ? 3 : 2};
    if (auto failed = Bounded("explode", archives::Explode(input, implode, kStreamBound, out), out);
        !failed.empty())
      return failed;
  }
  out.clear();
  return Bounded("inflate", archives::Inflate(input, kStreamBound, out), out);
}

}  // namespace zipcheck

// "" when every check holds, else what failed.
inline std::string CheckZipDecoders(std::string_view input) {
  // A copy of its own, so that AddressSanitizer sees a read past its end.
  const std::string bytes(input);
  const archives::Bytes view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  for (auto check : {zipcheck::CheckZip, zipcheck::CheckReaders, zipcheck::CheckStreams}) {
    if (std::string failed = check(view); !failed.empty()) return failed;
  }
  return "";
}

}  // namespace quendral::fuzzing
