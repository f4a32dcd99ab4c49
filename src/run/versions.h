// Versions: the files of two lists that are the same program in another
// version, such as CMAZE24.LBR and CMAZE25.LBR. A name's base (up to its
// first dot) is a stem of at least 3 characters that does not end in a
// digit, then the version: 1 to 3 digits, perhaps one letter after them
// (VDE266A). Two names are the same program in another version when
// their stems are equal, letter case ignored, their versions have as many
// digits and differ, and the files are of one kind: their extensions are
// twins (tables/twins.h: equal, two archive formats, or a packed form),
// since a program's .DOC beside another's .LBR is as likely another
// program of a common name. Four digits are a date (PCPD0788) or a
// machine (ATR8000) more often than a version, and a month's name with
// digits (DEC85) is an issue's date. The later version is the
// higher number, then the later letter (none before A).
#pragma once

#include <optional>
#include <string_view>

namespace quendral {

struct VersionedName {
  std::string_view stem;
  std::string_view digits;
  char letter = '\0';          // '\0': none
  std::string_view extension;  // after the first dot; empty without one
};

// The stem and version of the file name `name` (its base up to the first
// dot, a blank or the end), or nothing for a name without a version.
std::optional<VersionedName> VersionOf(std::string_view name);

// Above 0 when `a` is a later version of the same program as `b`, below 0
// when an earlier one, 0 when they are not two versions of one program.
int LaterVersion(const VersionedName& a, const VersionedName& b);

// How many versions of one stem on the two lists together make it a
// numbered series (the volumes of a user group's disks, a set of help
// files) rather than a program's versions: on the lists of the period
// the series have 11 to 180 numbers, the programs at most 10.
inline constexpr size_t kSeriesVersions = 11;

}  // namespace quendral
