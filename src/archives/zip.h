// ZIP archives as the period wrote them: stored, shrunk (1), reduced (2 to
// 5), imploded (6), and deflated (8), each member checked by its CRC-32.
// The directory is the central one the end record points to; an archive
// it cannot describe (ZIP64, split over disks) is kUnsupported by List, so
// that another reader may take it. A member of another method, or one
// that is encrypted, is listed with readable = false, and Extract words
// it as "ZIP method 7 (tokenized)".
#pragma once

#include <string>
#include <vector>

#include "archives/decoded.h"
#include "archives/member.h"

namespace quendral::archives::zip {

bool Recognised(Bytes archive);
Decoded List(Bytes archive, std::vector<Member>& members);
Decoded Extract(Bytes archive, const Member& member, std::string& out);

}  // namespace quendral::archives::zip
