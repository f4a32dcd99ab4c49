// A member of an archive as the archive's directory or headers give it.
// Each container format of this folder (ZIP's old methods, ARC, LZH, LBR)
// offers the same three functions in a namespace of its own:
//
//   bool Recognised(Bytes archive);  // the format's signature is there
//   Decoded List(Bytes archive, std::vector<Member>& members);
//   Decoded Extract(Bytes archive, const Member& member, std::string& out);
//
// List walks the whole directory (a cut or inconsistent one is kDamaged);
// Extract decodes one member that List gave, bounded by its size, and
// checks its check value.
#pragma once

#include <cstdint>
#include <string>

namespace quendral::archives {

struct Member {
  std::string name;          // as stored (a CP/M name without its blanks)
  std::uint64_t size = 0;    // the decoded length the header gives
  std::uint64_t packed = 0;  // the length of its data in the archive
  std::uint64_t offset = 0;  // where its header starts in the archive
  int year = 0;              // 0 when the format keeps no date
  int month = 0, day = 0, hour = 0, minute = 0;
  std::string method;       // the method as the format names it: "imploded"
  bool readable = true;     // one of the methods this folder decodes
  std::uint32_t check = 0;  // the check value the directory gives (ZIP: its CRC-32)
  std::uint16_t code = 0;   // the method's number in the format
  std::uint16_t flags = 0;  // the format's flag bits for the member
  bool link = false;        // a symbolic link, not a file
};

}  // namespace quendral::archives
