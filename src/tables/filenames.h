// File names as the user types them, turned into paths of this system.
//
// Leading blanks are skipped and '\' separates directories as '/' does. A
// name with no dot in its last component gets the operation's default
// extension; a name ending in a dot has no extension (the dot is dropped).
// Names are not cut to 8.3. A component that does not exist as typed
// matches an existing entry whose name differs only in letter case, since
// the form raises every letter and list files come from systems that
// ignore case.
#pragma once

#include <string>
#include <string_view>

namespace quendral {

// `name` with `extension` (such as ".DBF") added when its last component has
// no dot; the spelling is otherwise unchanged (leading blanks skipped, '\'
// read as '/').
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// The path to open for `name` (no default extension added): a trailing dot
// dropped, each component matched without regard to case when it does not
// exist as typed. A name that matches nothing comes back as typed.
std::string ResolvePath(std::string_view name);

// True when an ordinary file of that name exists (no default extension).
bool FILE_(std::string_view name);

}  // namespace quendral
