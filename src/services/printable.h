// Text for a line of standard output or error, or of the report's heading:
// names in it come from the user and from the disk, and may hold bytes
// that a terminal takes as commands (an escape sequence that sets the
// window's title or the clipboard) or that end a line.
#pragma once

#include <string>
#include <string_view>

namespace quendral {

// `text` with every control byte shown as an escape: Esc as "\e", LF as
// "\n", CR as "\r", tab as "\t", any other byte below 32 and DEL as "\xHH"
// (two upper-case hex digits). The C1 controls are escaped too, byte by
// byte: in UTF-8 (0xC2 0x80 to 0xC2 0x9F) and as single bytes 0x80 to 0x9F
// that are not part of a UTF-8 sequence. Every other byte, '\' included,
// stays as it is, so a name that holds no control byte reads unchanged.
std::string Printable(std::string_view text);

}  // namespace quendral
