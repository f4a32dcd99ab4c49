#include "tables/textimport.h"

#include <algorithm>
#include <cstring>

namespace quendral {

namespace {

constexpr char kFileEnd = 26;

const char* Find(const char* from, const char* to, char c) {
  const void* found = std::memchr(from, c, static_cast<size_t>(to - from));
  return found ? static_cast<const char*>(found) : to;
}

}  // namespace

bool LineEndProbe::Feed(const char* data, size_t size) {
  if (known_) return true;
  const char* end = data + size;
  const char* cr = Find(data, end, kCarriageReturn);
  const char* file_end = Find(data, cr, kFileEnd);
  if (file_end < cr) {
    known_ = true;  // the file's end, with no CR before it
  } else if (cr < end) {
    known_ = true;
    line_end_ = kCarriageReturn;
  }
  return known_;
}

// The next occurrence of a byte that is rare in a list (NUL, Ctrl-Z), looked
// up once per block instead of once per line.
class TextImport::RareByte {
 public:
  RareByte(char c, const char* end) : c_(c), end_(end), next_(nullptr) {}
  const char* From(const char* from) {
    if (next_ < from) next_ = Find(from, end_, c_);
    return next_;
  }

 private:
  char c_;
  const char* end_;
  const char* next_;
};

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

void TextImport::EndLine(char* line) {
  in_line_ = false;
  if (done_) done_(line - 1);
}

void TextImport::Finish() {
  if (!in_line_ || stopped_) return;
  char* record = table_.MutableRecord(recno_);
  stopped_ = true;
  if (record) EndLine(record + 1);
}

// Copies the characters of [from, to), which holds no line or file end,
// until the record is full; NUL and LF (when LF does not end lines) are
// left out.
void TextImport::TakeText(const char* from, const char* to, char* line, RareByte& nul) {
  while (from < to && filled_ < width_) {
    const char* stop = from + std::min(width_ - filled_, static_cast<size_t>(to - from));
    if (line_end_ != kLineFeed) stop = Find(from, stop, kLineFeed);
    stop = std::min(stop, nul.From(from));
    std::memcpy(line + filled_, from, static_cast<size_t>(stop - from));
    filled_ += static_cast<size_t>(stop - from);
    from = stop;
    if (from < to && Dropped(*from)) ++from;
  }
}

// Lines are found with memchr rather than byte by byte: lists run to
// millions of lines.
bool TextImport::Feed(const char* data, size_t size) {
  if (stopped_) return false;
  const char* p = data;
  const char* const end = data + size;
  RareByte nul('\0', end);
  RareByte file_end(kFileEnd, end);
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
      if (Dropped(*p)) {
        ++p;
        continue;
      }
      if (*p == kFileEnd) break;
      line = StartLine();
      if (!line) return false;
      if (*p == line_end_) {
        EndLine(line);
        ++p;
        continue;
      }
    }
    const char* text_end = Find(p, end, line_end_);
    text_end = std::min(text_end, file_end.From(p));
    TakeText(p, text_end, line, nul);
    p = text_end;
    if (p == end) return true;
    if (*p == kFileEnd) break;
    EndLine(line);
    ++p;
  }
  if (p < end) {
    if (in_line_) EndLine(line);
    stopped_ = true;
  }
  return !stopped_;
}

}  // namespace quendral
