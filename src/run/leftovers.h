// What a stopped run leaves behind: its work files in the current folder,
// named with their sizes in one line that the program prints once the
// terminal is restored, so that the user knows what takes the space and
// that the next run in the folder removes it. The line is made without
// allocating and with async-signal-safe calls alone, so that the handler
// of a signal that ends a busy run can print it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendral {

// Room for the longest line FormatLeftovers makes.
inline constexpr size_t kLeftoversSize = 512;

// A size as people read it, "812 bytes", "3.4 KiB", "191 KiB", "1.4 GiB",
// into `buffer` (at least 16 bytes); gives its length.
size_t FormatSize(std::uint64_t bytes, char* buffer);

// The line, ending in a line feed, for the work files that stand in the
// current folder as regular files: each name with its size, their total,
// and that the next run in the folder removes them; 0 (nothing written)
// when none is there. `buffer` holds kLeftoversSize bytes.
size_t FormatLeftovers(char* buffer);

// Writes that line to `fd`, when there is one. Async-signal-safe.
void WriteLeftovers(int fd);

}  // namespace quendral
