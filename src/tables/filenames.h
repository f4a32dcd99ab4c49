// File names as the user types them, turned into paths of this system.
//
// Leading blanks are skipped and '\' separates directories as '/' does. A
// name with no dot in its last component gets the operation's default
// extension; a name ending in a dot has no extension (the dot is dropped).
// Names are not cut to 8.3. In a name the user typed, a component that
// does not exist as typed matches an existing entry whose name differs
// only in letter case, since the form raises every letter and list files
// come from systems that ignore case. The program's own files go by their
// exact names.
#pragma once

#include <string>
#include <string_view>

namespace quendral {

// `name` with `extension` (such as ".DBF") added when its last component has
// no dot; the spelling is otherwise unchanged (leading blanks skipped, '\'
// read as '/').
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// True when the last component of `name` holds a dot: it has an extension,
// possibly an empty one ("NAME.").
bool HasExtension(std::string_view name);

// The path of the program's own file `name` (no default extension added):
// '\' read as '/', a trailing dot dropped, letter case as given.
std::string ExactPath(std::string_view name);

// The path to open for a typed `name` (no default extension added): a trailing dot
// dropped, each component matched without regard to case when it does not
// exist as typed. A name that matches nothing comes back as typed.
std::string ResolvePath(std::string_view name);

// The path to open for a path of this system given as it stands (a name
// from the command line): blanks, '\' and dots all kept, each component
// matched without regard to case only when it does not exist as given.
std::string ResolveGivenPath(std::string_view path);

// True when an ordinary file of that name exists (no default extension).
bool FILE_(std::string_view name);

// True when `path`, links followed, is an ordinary file.
bool IsOrdinaryFile(const std::string& path);

}  // namespace quendral
