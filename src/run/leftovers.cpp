/*
 * Names the work files found in the current folder, with their sizes, in one line on a descriptor.
 * WriteLeftovers lends a stack buffer to FormatLeftovers, which looks each file up and has
 * FormatSize word its size. The text is gathered through Line, whose bound keeps it inside the
 * buffer, and is passed on by length, with no ending zero byte.
 */
#include "run/leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <string_view>

#include "run/phases.h"

namespace quendral {

namespace {

// Appends to a fixed buffer; what does not fit is dropped.
struct Line {
  char* buffer;
  size_t size;
  size_t length = 0;

  void Add(std::string_view text) {
    for (const char c : text)
      if (length < size) buffer[length++] = c;
  }
  void Add(std::uint64_t number) {
    // Twenty digits hold the largest 64-bit number. They are found last first, so 105 is stored as
    // 5, 0, 1 and added from the end; zero still gives one digit.
    char digits[20];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (count > 0) Add(std::string_view(&digits[--count], 1));
  }
};

}  // namespace

size_t FormatSize(std::uint64_t bytes, char* buffer) {
  Line line{buffer, 16};
  if (bytes < 1024) {
    line.Add(bytes);
    line.Add(bytes == 1 ? " byte" : " bytes");
    return line.length;
  }
  constexpr std::string_view kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  size_t unit = 0;
  std::uint64_t scale = 1024;
  while (unit + 1 < std::size(kUnits) && bytes / scale >= 1024) {
    scale *= 1024;
    ++unit;
  }
  // Tenths below 10 of a unit, rounded; whole units from there on.
  const std::uint64_t tenths = (bytes / (scale / 1024) * 10 + 512) / 1024;
  // 3500 bytes give 34 tenths, "3.4 KiB"; 10189 bytes give 100 and so "10 KiB", never "10.0 KiB".
  // Dividing before multiplying by 10 keeps the largest sizes from overflowing.
  if (tenths < 100) {
    line.Add(tenths / 10);
    line.Add(".");
    line.Add(tenths % 10);
  } else {
    line.Add((tenths + 5) / 10);
  }
  line.Add(" ");
  line.Add(kUnits[unit]);
  return line.length;
}

size_t FormatLeftovers(char* buffer) {
  struct Found {
    const char* name;
    std::uint64_t size;
  } found[std::size(kWorkFiles)];
  size_t count = 0;
  std::uint64_t total = 0;
  for (const char* name : kWorkFiles) {
    // Only a file: what stands there under another kind is no work file.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link under a work file's name is passed over.
    if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found[count++] = {name, static_cast<std::uint64_t>(st.st_size)};
    total += static_cast<std::uint64_t>(st.st_size);
  }
  if (count == 0) return 0;
  // One byte is held back, so that the line feed fits even when the text was cut.
  Line line{buffer, kLeftoversSize - 1};
  char size[16];
  line.Add("quendral: the stopped run left its work files in this folder");
  if (count > 1) {
    line.Add(", ");
    line.Add(std::string_view(size, FormatSize(total, size)));
    line.Add(" in all");
  }
  line.Add(":");
  for (size_t i = 0; i < count; ++i) {
    line.Add(i == 0 ? " " : ", ");
    line.Add(found[i].name);
    line.Add(" (");
    line.Add(std::string_view(size, FormatSize(found[i].size, size)));
    line.Add(")");
  }
  line.Add(count > 1 ? "; the next run here removes them" : "; the next run here removes it");
  buffer[line.length++] = '\n';
  return line.length;
}

void WriteLeftovers(int fd) {
  char buffer[kLeftoversSize];
  const size_t length = FormatLeftovers(buffer);
  // A write may take only part of the line, so the rest is offered again; a failure gives up
  // quietly.
  for (size_t done = 0; done < length;) {
    const ssize_t written = ::write(fd, buffer + done, length - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace quendral
