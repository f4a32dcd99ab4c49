// ARC and ARK archives (ARK is the CP/M name of the same format), and the
// PAK archives that extend it. There is no directory: the archive is a
// chain of members, each a header and its data, ended by 1A 00.
//
//   off size  member header (little-endian)
//     0    1  0x1A
//     1    1  method; 0 ends the archive
//     2   13  name, NUL-terminated (bytes after the NUL are garbage)
//    15    4  bytes of data after the header
//    19    2  MS-DOS date (before the time, unlike ZIP); 0 = none
//    21    2  MS-DOS time
//    23    2  CRC-16/ARC of the decoded member
//    25    4  decoded length; absent for method 1, whose header is 25 bytes
//
// Methods read: 1, 2 stored; 3 packed (0x90 run-length); 4 squeezed
// (run-length, then a Huffman node table); 8 crunched (run-length, then
// LZW 9-12 bits with clear); 9 squashed (LZW 9-13 bits). Methods 5-7 (the
// older hashed LZW) and PAK's 10 and 11 are listed as unreadable; ARC 6's
// information and control items (20-39) are skipped, not listed.
//
// The chain also ends at the end of the file (some writers left out the
// marker) and at a method byte of 0x1A (the CP/M end-of-file padding of
// such an archive); whatever follows the end marker is padding or PAK's
// extended records, not members.
#pragma once

#include <string>
#include <vector>

#include "archives/decoded.h"
#include "archives/member.h"

namespace quendral::archives::arc {

// The first member's marker and a method byte of the format.
bool Recognised(Bytes archive);

// Appends the members, in archive order; a header or member data cut
// short, or a header that does not start with 0x1A, is kDamaged.
Decoded List(Bytes archive, std::vector<Member>& members);

// Decodes a member List gave into `out` (replacing it), no longer than
// its header's length (kTooLarge past it or past kNoHeaderBound), and
// checks its length and CRC-16 (kDamaged). An unreadable method is
// kUnsupported, its reason naming the method.
Decoded Extract(Bytes archive, const Member& member, std::string& out);

}  // namespace quendral::archives::arc
