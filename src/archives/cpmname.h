// The stored-name field that CP/M's crunched (76 FE) and LZH-crunched
// (76 FD) files carry after their signature: a NUL-terminated string of
// the name, a '.', up to three extension letters, then perhaps a comment
// in brackets or a date stamp (0x01 and three BCD stamps). Bit 7 of a
// letter may hold a CP/M attribute.
#pragma once

#include <cstddef>
#include <string>

#include "archives/decoded.h"

namespace quendral::archives {

// Reads the field that starts at `at`: the name proper (attributes
// stripped, blanks after the extension dropped) into `name`, and the
// offset just past its NUL into `after`. A field without its NUL is
// kDamaged.
Decoded ReadCpmStoredName(Bytes file, std::size_t at, std::string& name, std::size_t& after);

}  // namespace quendral::archives
