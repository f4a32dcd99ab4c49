#include "tables/textimport.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tables/fileio.h"

namespace quendral {

namespace {

constexpr char kFileEnd = 26;
// The UTF-8 byte-order mark some editors put before a file's text.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = sizeof kByteOrderMark - 1;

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

// The first byte of [from, to) that is not NUL, or `to`.
const char* SkipNuls(const char* from, const char* to) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int nul = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
    if (nul != 0xFFFF) return from + __builtin_ctz(static_cast<unsigned>(~nul));
  }
#endif
  while (from < to && *from == '\0') ++from;
  return from;
}

}  // namespace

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
  ++lines_;
  return record + 1;
}

// The line being read, whose record an earlier block began.
char* TextImport::CurrentLine() {
  char* record = table_.MutableRecord(recno_);
  if (!record) {
    stopped_ = true;
    return nullptr;
  }
  return record + 1;
}

void TextImport::EndLine(char* line) {
  in_line_ = false;
  if (done_) done_(line - 1);
}

void TextImport::Finish() {
  if (stopped_) return;
  if (at_start_) {
    at_start_ = false;
    Run(kByteOrderMark, kByteOrderMark + std::exchange(bom_matched_, 0));
  }
  if (after_file_end_ || !in_line_) {
    stopped_ = true;
    return;
  }
  char* line = CurrentLine();
  stopped_ = true;
  if (line) EndLine(line);
}

// Makes the record of a line whose text [from, to) holds no byte to drop
// or stop at, in one go: no blank record laid down first.
bool TextImport::TakeLine(const char* from, const char* to) {
  char* record = table_.AppendRecord();
  if (!record) {
    stopped_ = true;
    return false;
  }
  ++lines_;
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

// Copies the characters of [from, to), which holds no line end or file
// end, until the record is full; NUL is left out.
void TextImport::TakeText(const char* from, const char* to, char* line, RareByte& nul) {
  while (from < to && filled_ < width_) {
    const char* stop = from + std::min(width_ - filled_, static_cast<size_t>(to - from));
    stop = std::min(stop, nul.From(from));
    std::memcpy(line + filled_, from, static_cast<size_t>(stop - from));
    filled_ += static_cast<size_t>(stop - from);
    from = stop;
    if (from < to && *from == '\0') from = SkipNuls(from, to);
  }
}

void TextImport::Run(const char* from, const char* to) {
  while (from < to && !stopped_) {
    if (at_start_)
      from = TakeBom(from, to);
    else if (after_file_end_)
      from = AfterFileEnd(from, to);
    else
      from = Scan(from, to);
  }
}

bool TextImport::Feed(const char* data, size_t size) {
  if (stopped_) return false;
  Run(data, data + size);
  return !stopped_;
}

// Drops a byte-order mark at the file's start. The head of one that a
// block's end cuts waits for the next block; one that turns out to be
// text is read as text.
const char* TextImport::TakeBom(const char* from, const char* to) {
  while (from < to && bom_matched_ < kByteOrderMarkBytes && *from == kByteOrderMark[bom_matched_]) {
    ++from;
    ++bom_matched_;
  }
  if (from == to && bom_matched_ < kByteOrderMarkBytes) return from;
  at_start_ = false;
  if (bom_matched_ < kByteOrderMarkBytes)
    Run(kByteOrderMark, kByteOrderMark + std::exchange(bom_matched_, 0));
  return from;
}

// A Ctrl-Z ends the line it stands in whether the file ends there or not;
// what follows it tells which (AfterFileEnd).
void TextImport::StartFileEnd(char* line) {
  mark_line_ = in_line_ ? lines_ : lines_ + 1;
  if (in_line_) EndLine(line);
  pair_ = Pair::kNone;
  after_file_end_ = true;
  after_ = 0;
  text_after_ = false;
  held_size_ = 0;
}

// Counts the bytes after a Ctrl-Z and holds them from the first that is
// neither Ctrl-Z nor NUL on, until kReadOnBytes have come: then the list
// goes on with the held bytes.
const char* TextImport::AfterFileEnd(const char* from, const char* to) {
  for (; from < to; ++from) {
    ++after_;
    if (!text_after_ && (*from == kFileEnd || *from == '\0')) continue;
    text_after_ = true;
    assert(held_size_ < held_.size());
    held_[held_size_++] = *from;
    if (after_ >= kReadOnBytes) {
      ReadOn();
      return from + 1;
    }
  }
  return from;
}

// The held bytes are read as the list's next bytes. They are fewer than
// kReadOnBytes after any Ctrl-Z among them, so reading them cannot read on
// again: at most they begin another wait.
void TextImport::ReadOn() {
  after_file_end_ = false;
  if (read_on_line_ == 0) read_on_line_ = mark_line_;
  pair_ = Pair::kEither;
  const std::array<char, kReadOnBytes> held = held_;
  Run(held.data(), held.data() + held_size_);
}

// Whether `c` completes the line end just read.
bool TextImport::Pairs(char c) const {
  switch (pair_) {
    case Pair::kLf:
      return c == kLineFeed;
    case Pair::kCr:
      return c == kCarriageReturn;
    case Pair::kEither:
      return c == kLineFeed || c == kCarriageReturn;
    case Pair::kNone:
      break;
  }
  return false;
}

// Reads lines up to `to` or just past a Ctrl-Z. Most lines lie whole in
// one block with nothing to drop: those take the short way (TakeLine).
// The rest, a line cut by the block's end or holding a NUL or a Ctrl-Z,
// are built piece by piece in a blank record. NUL and Ctrl-Z are looked up
// once per block (RareByte); the line end with one scan.
const char* TextImport::Scan(const char* from, const char* to) {
  const char* p = from;
  RareByte nul('\0', to);
  RareByte file_end(kFileEnd, to);
  char* line = nullptr;
  if (in_line_ && !(line = CurrentLine())) return to;
  while (p < to) {
    if (!in_line_) {
      if (pair_ != Pair::kNone) {
        if (*p == '\0') {
          p = SkipNuls(p, to);
          continue;
        }
        const bool pairs = Pairs(*p);
        pair_ = pairs && pair_ == Pair::kEither ? (*p == kCarriageReturn ? Pair::kLf : Pair::kCr)
                                                : Pair::kNone;
        if (pairs) {
          ++p;
          continue;
        }
      }
      // A run of NULs between lines goes in one step: looking for the line
      // end from each of them would scan the rest of the block again.
      if (*p == '\0') {
        p = SkipNuls(p, to);
        continue;
      }
      const char* stop = FindCrOrLf(p, to);
      if (stop < to && nul.From(p) > stop && file_end.From(p) > stop) {
        if (!TakeLine(p, stop)) return to;
        p = stop + 1;
        const char other = *stop == kCarriageReturn ? kLineFeed : kCarriageReturn;
        if (p < to && *p == other)
          ++p;
        else
          pair_ = other == kLineFeed ? Pair::kLf : Pair::kCr;
        continue;
      }
      if (*p == kFileEnd) {
        StartFileEnd(nullptr);
        return p + 1;
      }
      line = StartLine();
      if (!line) return to;
    }
    const char* text_end = std::min(FindCrOrLf(p, to), file_end.From(p));
    TakeText(p, text_end, line, nul);
    p = text_end;
    if (p == to) return to;
    if (*p == kFileEnd) {
      StartFileEnd(line);
      return p + 1;
    }
    EndLine(line);
    pair_ = *p == kCarriageReturn ? Pair::kLf : Pair::kCr;
    ++p;
  }
  return to;
}

IoStatus ImportRest(int fd, TextImport& import, std::vector<char>& block,
                    const std::atomic<bool>* stop) {
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return {};
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, block.data(), block.size()); });
    if (n < 0) return {StatusCode::kReadError, errno};
    if (n == 0) import.Finish();
    if (n == 0 || !import.Feed(block.data(), static_cast<size_t>(n))) return {};
  }
}

}  // namespace quendral
