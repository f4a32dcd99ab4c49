// One fuzz input given to the decoders of LZH archives, CP/M libraries and
// crunched and LZH-crunched files, and what they return checked. Shared by
// the fuzz target and the test that replays its corpus and regressions.
//
// Input layout: one selector byte (its value mod 8), then the bytes:
//   0 an LZH archive        4 an -lh1- stream of at most 64 KiB
//   1 an LBR library        5 a CRLZH (second version) stream, 64 KiB bound
//   2 a crunched file body  6 an -lzs- and an -lz5- stream of 64 KiB
//   3 a CRLZH file body     7 crunch LZW codes into a 64 KiB bound
// The bodies of 2 and 3 get their signature put in front, so that the
// fuzzer spends its time past it.
//
// Every call must return without a fault, and keep its contract: an
// extracted member is exactly its listed size, no output passes its bound,
// and a container's or file's failure gives its reason and no output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/crlzh.h"
#include "archives/crunched.h"
#include "archives/larc.h"
#include "archives/lbr.h"
#include "archives/lh1.h"
#include "archives/lzh.h"
#include "archives/lzwcrunch.h"
#include "archives/sink.h"

namespace quendral::fuzzing {

namespace lzhcheck {

using archives::Bytes;
using archives::Decoded;
using archives::Member;

constexpr std::uint64_t kBound = 64 * 1024;

// A failure says why in words and leaves no output behind.
inline std::string CheckFailure(const Decoded& decoded, const std::string& out,
                                const std::string& name) {
  if (decoded.ok()) return "";
  if (decoded.reason.empty()) return name + ": a failure without a reason";
  if (!out.empty()) return name + ": a failure that left output: " + decoded.reason;
  return "";
}

template <typename Format>
std::string CheckContainer(Bytes bytes, const char* name) {
  std::vector<Member> members;
  if (!Format::Recognised(bytes)) return "";
  const Decoded listed = Format::List(bytes, members);
  if (!listed.ok())
    return listed.reason.empty() ? std::string(name) + ": List without a reason" : "";
  for (const Member& member : members) {
    if (!member.readable || member.size > kBound) continue;
    std::string out;
    const Decoded decoded = Format::Extract(bytes, member, out);
    if (std::string failed = CheckFailure(decoded, out, name); !failed.empty()) return failed;
    if (decoded.ok() && out.size() != member.size) {
      return std::string(name) + ": " + member.name + " extracted to " +
             std::to_string(out.size()) + " bytes, listed as " + std::to_string(member.size);
    }
  }
  return "";
}

struct Lzh {
  static bool Recognised(Bytes b) { return archives::lzh::Recognised(b); }
  static Decoded List(Bytes b, std::vector<Member>& m) { return archives::lzh::List(b, m); }
  static Decoded Extract(Bytes b, const Member& m, std::string& o) {
    return archives::lzh::Extract(b, m, o);
  }
};

struct Lbr {
  static bool Recognised(Bytes b) { return archives::lbr::Recognised(b); }
  static Decoded List(Bytes b, std::vector<Member>& m) { return archives::lbr::List(b, m); }
  static Decoded Extract(Bytes b, const Member& m, std::string& o) {
    return archives::lbr::Extract(b, m, o);
  }
};

template <typename Unpack>
std::string CheckStandAlone(Bytes body, std::uint8_t second, Unpack unpack) {
  std::vector<std::uint8_t> file = {0x76, second};
  file.insert(file.end(), body.begin(), body.end());
  std::string name, out;
  const Decoded decoded = unpack(Bytes(file), name, out);
  if (std::string failed = CheckFailure(decoded, out, "stand-alone"); !failed.empty())
    return failed;
  return out.size() > archives::kNoHeaderBound ? "a stand-alone file decoded past its bound" : "";
}

inline std::string CheckBound(const std::string& out, const char* name) {
  if (out.size() > kBound)
    return std::string(name) + ": " + std::to_string(out.size()) + " bytes past its bound";
  return "";
}

}  // namespace lzhcheck

// "" when all is well, else what went wrong.
inline std::string CheckLzhDecoders(std::string_view input) {
  using namespace lzhcheck;
  if (input.empty()) return "";
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(input.data()) + 1, input.size() - 1);
  std::string out;
  std::size_t used = 0;
  switch (static_cast<std::uint8_t>(input[0]) % 8) {
    case 0:
      return CheckContainer<Lzh>(bytes, "lzh");
    case 1:
      return CheckContainer<Lbr>(bytes, "lbr");
    case 2:
      return CheckStandAlone(bytes, 0xFE, archives::crunched::Unpack);
    case 3:
      return CheckStandAlone(bytes, 0xFD, archives::crlzh::Unpack);
    case 4: {
      const Decoded d =
          archives::lh1::Decode(bytes, archives::lh1::Variant::kLzh, kBound, out, used);
      if (d.ok() && out.size() != kBound)
        return "lh1: " + std::to_string(out.size()) + " bytes, not its length";
      return CheckBound(out, "lh1");
    }
    case 5: {
      const Decoded d =
          archives::lh1::Decode(bytes, archives::lh1::Variant::kCrlzhV2, kBound, out, used);
      if (d.ok() && used > bytes.size()) return "crlzh: used more bytes than it had";
      return CheckBound(out, "crlzh");
    }
    case 6: {
      archives::larc::DecodeLzs(bytes, kBound, out);
      if (std::string failure = CheckBound(out, "lzs"); !failure.empty()) return failure;
      out.clear();
      archives::larc::DecodeLz5(bytes, kBound, out);
      return CheckBound(out, "lz5");
    }
    default: {
      archives::BoundedSink sink(out, kBound);
      const Decoded d = archives::ExpandCrunchLzw(bytes, sink, used);
      if (d.ok() && used > bytes.size()) return "crunch: used more bytes than it had";
      return CheckBound(out, "crunch");
    }
  }
}

}  // namespace quendral::fuzzing
