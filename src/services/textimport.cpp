/*
 * Turns a text that arrives in blocks into table records, one for each line, cut to width_
 * characters. Feed sorts bytes by class: 0 and 10 are dropped, 13 ends a line and 26 ends the
 * text. A block may end inside a line, so recno_, filled_ and in_line_ carry the place over to the
 * next call.
 */
#include "services/textimport.h"

#include <array>

namespace quendral {

namespace {

enum ByteClass : unsigned char { kText, kDropped, kLineEnd, kFileEnd };

constexpr std::array<ByteClass, 256> MakeClasses() {
  std::array<ByteClass, 256> classes{};
  classes[0] = kDropped;
  classes[10] = kDropped;
  classes[13] = kLineEnd;
  classes[26] = kFileEnd;
  return classes;
}
constexpr std::array<ByteClass, 256> kClass = MakeClasses();

// The first CR or Ctrl-Z in [p, end), or end.
const unsigned char* SkipToLineEnd(const unsigned char* p, const unsigned char* end) {
  while (p < end && *p != 13 && *p != 26) ++p;
  return p;
}

}  // namespace

char* TextImport::StartLine() {
  char* record = table_.AppendBlank();
  if (!record) {
    stopped_ = true;
    return nullptr;
  }
  recno_ = table_.RecordCount();
  filled_ = 0;
  in_line_ = true;
  return record + 1;
}

bool TextImport::Feed(const char* data, size_t size) {
  if (stopped_) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* const end = p + size;
  char* line = nullptr;
  if (in_line_) {
    char* record = table_.MutableRecord(recno_);
    if (!record) {
      stopped_ = true;
      return false;
    }
    line = record + 1;
  }
  while (p < end) {
    if (!in_line_) {
      const ByteClass first = kClass[*p];
      if (first == kDropped) {
        ++p;
        continue;
      }
      if (first == kFileEnd) break;
      line = StartLine();
      if (!line) return false;
      // An empty line still gets its record, which stays blank.
      if (first == kLineEnd) {
        in_line_ = false;
        ++p;
        continue;
      }
    }
    while (p < end && filled_ < width_) {
      const ByteClass c = kClass[*p];
      if (c == kText)
        line[filled_++] = static_cast<char>(*p++);
      else if (c == kDropped)
        ++p;
      else
        break;
    }
    // The rest of an overlong line is passed over. If the block ends first, in_line_ stays set and
    // the next call goes on skipping.
    if (filled_ == width_) p = SkipToLineEnd(p, end);
    if (p == end) return true;
    if (kClass[*p] == kFileEnd) break;
    in_line_ = false;
    ++p;
  }
  // Bytes are left over only when a Ctrl-Z ended the loop; later calls then return false at once.
  if (p < end) stopped_ = true;
  return !stopped_;
}

}  // namespace quendral
