// CP/M libraries (LBR): a file of 128-byte sectors whose first member is a
// directory of 32-byte entries. Members are stored as they are; one may be
// squeezed or crunched in turn, which the caller decides by its bytes.
//
//   Recognised: entry 0 is the directory's own (status 0, eleven blanks,
//     sector index 0, a length of at least one sector); the file may be
//     cut short after those 16 bytes, which List then refuses.
//   List: the active entries in directory order; a directory or member that
//     reaches past the end of the file is kDamaged. A directory CRC that
//     differs is a warning (Decoded::warning) when the entries hold
//     together (known status bytes; members whole in the file, past the
//     directory, none over another), else kDamaged. Member::offset is the
//     byte offset of the member's entry.
//   Extract: the member's bytes less its pad count, after its CRC-16/XMODEM
//     (over the whole sectors) where the entry sets one.
#pragma once

#include <string>
#include <vector>

#include "archives/decoded.h"
#include "archives/member.h"

namespace quendral::archives::lbr {

bool Recognised(Bytes archive);
Decoded List(Bytes archive, std::vector<Member>& members);
Decoded Extract(Bytes archive, const Member& member, std::string& out);

}  // namespace quendral::archives::lbr
