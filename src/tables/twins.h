// Twins: two names a collector counts as one file. A CP/M file squeezed,
// crunched or LZH-crunched keeps its name and marks its extension with Q,
// Z or Y: the middle of three letters replaced (LZED.HQP, LZED.HZP and
// LZED.HLP are one file), the second of two (-READ.MZ), one letter's
// appended (MIX.CZ), no extension three of them (BEASTS.QQQ); a package comes in one archive format
// or another (CRR0140.LBR and CRR0140.ZIP). Two names that share only their base name (ANSI.Z3T and
// ANSI.WBF) are no twins.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tables/keyindex.h"

namespace quendral {

// The archive formats whose files hold the same package: LBR, ARK, ARC,
// ZIP, LZH, ZOO, PAK and ARJ.
bool IsArchiveExtension(std::string_view extension);

// Whether files of one base name with the extensions `a` and `b` (upper
// case, empty for none) are twins: equal extensions, both archive
// formats', or, neither being one, one a packed form of the other or both
// packed forms of one extension.
bool TwinExtensions(std::string_view a, std::string_view b);

// Whether the names `a` and `b` (upper case, without blanks) are one file:
// equal; or of one base name (up to the last dot, the whole name without
// one) and with extensions that TwinExtensions takes for twins.
bool AreTwins(std::string_view a, std::string_view b);

// Whether `lookup`, an index on whole names (the exact names' keys, blanks
// after them), has an entry that is a twin of `key` (a key of the same
// rule), counting only the records that `counted` ([recno - 1]) marks when
// it is given.
bool HasTwin(const KeyIndex& lookup, std::string_view key, const std::vector<bool>* counted);

}  // namespace quendral
