#include "tables/textimport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tables/fileio.h"

namespace quendral {

namespace {

constexpr char kFileEnd = 26;

const char* Find(const char* from, const char* to, char c) {
  const void* found = std::memchr(from, c, static_cast<size_t>(to - from));
  return found ? static_cast<const char*>(found) : to;
}

// The first CR or LF in [from, to), or `to`: one pass over a CR LF line
// finds both its end and any LF inside its text.
const char* FindCrOrLf(const char* from, const char* to) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (found != 0) return from + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  while (from < to && *from != kCarriageReturn && *from != kLineFeed) ++from;
  return from;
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

// The first byte in [from, to) that ends the line or is dropped as a line
// end would be (LF inside a line of a CR list), or `to`.
const char* TextImport::FindLineByte(const char* from, const char* to) const {
  return line_end_ == kLineFeed ? Find(from, to, kLineFeed) : FindCrOrLf(from, to);
}

// Makes the record of a line whose text [from, to) holds no byte to drop
// or stop at, in one go: no blank record laid down first.
bool TextImport::TakeLine(const char* from, const char* to) {
  char* record = table_.AppendRecord();
  if (!record) {
    stopped_ = true;
    return false;
  }
  const size_t n = std::min(width_, static_cast<size_t>(to - from));
  record[0] = ' ';
  std::memcpy(record + 1, from, n);
  std::memset(record + 1 + n, ' ', width_ - n);
  if (n >= head_bytes_)
    for (size_t at = 0; at < head_bytes_; at += kHeadStore)
      std::memcpy(record + 1 + at, from + at, kHeadStore);
  if (done_) done_(record);
  return true;
}

// Copies the characters of [from, to), which holds no line end, LF or file
// end, until the record is full; NUL is left out.
void TextImport::TakeText(const char* from, const char* to, char* line, RareByte& nul) {
  while (from < to && filled_ < width_) {
    const char* stop = from + std::min(width_ - filled_, static_cast<size_t>(to - from));
    stop = std::min(stop, nul.From(from));
    std::memcpy(line + filled_, from, static_cast<size_t>(stop - from));
    filled_ += static_cast<size_t>(stop - from);
    from = stop;
    if (from < to && Dropped(*from)) ++from;
  }
}

// Most lines lie whole in one block with nothing to drop: those take the
// short way (TakeLine). The rest, a line cut by the block's end or holding
// a NUL, a Ctrl-Z or an LF to drop, are built piece by piece in a blank
// record. NUL and Ctrl-Z are looked up once per block (RareByte); the line
// end and LF with one scan.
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
      const char* stop = FindLineByte(p, end);
      if (stop < end && *stop == line_end_ && nul.From(p) > stop && file_end.From(p) > stop) {
        if (!TakeLine(p, stop)) return false;
        p = stop + 1;
        // The LF of a CR LF pair, dropped between lines.
        if (p < end && *p == kLineFeed && line_end_ != kLineFeed) ++p;
        continue;
      }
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
    const char* text_end = std::min(FindLineByte(p, end), file_end.From(p));
    TakeText(p, text_end, line, nul);
    p = text_end;
    if (p == end) return true;
    if (*p == kFileEnd) break;
    if (*p == line_end_) EndLine(line);
    ++p;  // past the line end, or past an LF dropped inside the line
  }
  if (p < end) {
    if (in_line_) EndLine(line);
    stopped_ = true;
  }
  return !stopped_;
}

int ProbeLineEnd(int fd, std::vector<char>& block, char& line_end) {
  LineEndProbe probe;
  line_end = kCarriageReturn;
  for (off_t at = 0;;) {
    const ssize_t n = RetryOnEintr([&] { return ::pread(fd, block.data(), block.size(), at); });
    if (n < 0) return errno == ESPIPE ? 0 : errno;
    if (n == 0 || probe.Feed(block.data(), static_cast<size_t>(n))) {
      line_end = probe.line_end();
      return 0;
    }
    at += n;
  }
}

int ImportRest(int fd, TextImport& import, std::vector<char>& block,
               const std::atomic<bool>* stop) {
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return 0;
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, block.data(), block.size()); });
    if (n < 0) return errno;
    if (n == 0) import.Finish();
    if (n == 0 || !import.Feed(block.data(), static_cast<size_t>(n))) return 0;
  }
}

}  // namespace quendral
