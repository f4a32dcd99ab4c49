// LHA/LHarc archives (.LZH): members one after another, each a header of
// level 0, 1 or 2 and its data; a 0x00 where the next header would start,
// the end of the file, or a CP/M record's 0x1A padding ends the archive.
//
//   Recognised: a method "-l??-" at offset 2 and a level of 0 to 2 (or a
//     file cut before the level, which List then refuses).
//   List: every member; a header cut short, failing its checksum or CRC,
//     or data reaching past the end of the file is kDamaged. Directory
//     entries (-lhd-) are left out. Methods -lh0-, -lh1-, -lz4-, -lz5- and
//     -lzs- are readable; the others are listed with readable = false.
//   Extract: the member's bytes, exactly its original size, after the
//     CRC-16/ARC of the data where the header carries one (level-0 headers
//     of some CP/M tools do not).
#pragma once

#include <string>
#include <vector>

#include "archives/decoded.h"
#include "archives/member.h"

namespace quendral::archives::lzh {

bool Recognised(Bytes archive);
Decoded List(Bytes archive, std::vector<Member>& members);
Decoded Extract(Bytes archive, const Member& member, std::string& out);

}  // namespace quendral::archives::lzh
